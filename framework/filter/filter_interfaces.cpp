/*
 * Implements the filter's property-page, persistence and program-list interfaces as thin parts
 * that own no state. Each reads the plug-in descriptor and the parameters through the filter
 * pointer. Persistence and factory-program calls are handed to the program-file functions together
 * with the plug-in's program format and the parameters' program target.
 */
#include "filter_interfaces.h"

#include "effect_filter.h"
#include "params/effect_params.h"
#include "files/persisted_state.h"
#include "files/program_list.h"

const IID IID_IProgramList = {0x36A22460, 0x0CC9, 0x11D0, {0x85, 0x74, 0x00, 0xA0, 0xC9, 0x05, 0x39, 0x12}};

// These parts keep no reference count of their own. Every AddRef, Release and QueryInterface
// reaches the filter's controlling unknown, so each part lives exactly as long as the filter.
#define ZEPH_FORWARD_IUNKNOWN(Class)                                                                         \
    STDMETHODIMP Class::QueryInterface(REFIID riid, void** ppv) {                                            \
        return m_filter->GetOwner()->QueryInterface(riid, ppv);                                              \
    }                                                                                                        \
    STDMETHODIMP_(ULONG) Class::AddRef() {                                                                   \
        return m_filter->GetOwner()->AddRef();                                                               \
    }                                                                                                        \
    STDMETHODIMP_(ULONG) Class::Release() {                                                                  \
        return m_filter->GetOwner()->Release();                                                              \
    }

ZEPH_FORWARD_IUNKNOWN(EffectPropertyPages)
ZEPH_FORWARD_IUNKNOWN(EffectPersistStream)
ZEPH_FORWARD_IUNKNOWN(EffectProgramList)

#undef ZEPH_FORWARD_IUNKNOWN

STDMETHODIMP EffectPropertyPages::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    const PluginDescriptor& plugin = m_filter->Plugin();
    const ULONG count = plugin.pageCount >= 2 ? 2 : 1;
    // Zeroed first so a failed allocation leaves the caller with an empty array.
    pages->cElems = 0;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(count * sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    pages->pElems[0] = plugin.pageClsid;
    if (count == 2) pages->pElems[1] = plugin.page2Clsid;
    // The count is set only after all slots are written.
    pages->cElems = count;
    return S_OK;
}

STDMETHODIMP EffectPersistStream::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = m_filter->Plugin().filterClsid;
    return S_OK;
}

STDMETHODIMP EffectPersistStream::IsDirty() {
    return PersistIsDirty(m_filter->Params().programTarget());
}

STDMETHODIMP EffectPersistStream::Load(IStream* stream) {
    return PersistLoad(ProgramFormatOf(m_filter->Plugin()), m_filter->Params().programTarget(), stream);
}

STDMETHODIMP EffectPersistStream::Save(IStream* stream, BOOL clearDirty) {
    return PersistSave(ProgramFormatOf(m_filter->Plugin()), m_filter->Params().programTarget(), stream,
                       clearDirty);
}

STDMETHODIMP EffectPersistStream::GetSizeMax(ULARGE_INTEGER* size) {
    return PersistGetSizeMax(ProgramFormatOf(m_filter->Plugin()), size);
}

STDMETHODIMP EffectProgramList::GetProgramCount(int* count) {
    if (!count) return E_POINTER;
    *count = m_filter->Params().FactoryProgramCount();
    return S_OK;
}

STDMETHODIMP EffectProgramList::GetProgramName(int index, WCHAR* buffer, int bufferChars) {
    if (!buffer) return E_POINTER;
    if (bufferChars <= 0) return E_INVALIDARG;
    EffectParams& params = m_filter->Params();
    if (index < 0 || index >= params.FactoryProgramCount()) return E_INVALIDARG;
    const char* name = params.FactoryProgramName(index);
    // A null name from the parameters is reported the same way as an out-of-range index.
    if (!name) return E_INVALIDARG;
    WCHAR wide[65] = {};
    // At most 64 bytes of the name are converted into 64 characters. The 65th slot of wide stays
    // zero, and a failed conversion returns 0 characters.
    int length = MultiByteToWideChar(CP_ACP, 0, name, static_cast<int>(strnlen(name, 64)), wide, 64);
    if (length < 0) length = 0;
    // The result is truncated to leave room for the terminator. For example, a 20-character name
    // with bufferChars 8 copies 7 characters and writes 0 at buffer[7].
    if (length > bufferChars - 1) length = bufferChars - 1;
    for (int i = 0; i < length; ++i)
        buffer[i] = wide[i];
    buffer[length] = 0;
    return S_OK;
}

STDMETHODIMP EffectProgramList::LoadFactoryProgram(int index) {
    return ProgramListLoad(m_filter->Params().programTarget(), index);
}
