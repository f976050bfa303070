/*
 * Lets the page call a connected filter's framework operations whatever its interface layout.
 * connect keeps one interface pointer from QueryInterface with the plug-in's params IID, together
 * with its layout. Each operation views that pointer as the layout's interface and calls the
 * matching method. The call answers E_UNEXPECTED while nothing is connected, and E_NOTIMPL where
 * the layout has no such method. currentSlot instead reads the concrete parameter object, and only
 * when the interface's method table is this module's own code.
 */
#include "page_params.h"

#include "params/effect_params.h"
#include "params/ieffect_params.h"

namespace {

// The module whose image contains `address`, or nullptr when no loaded module does;
// UNCHANGED_REFCOUNT means the handle needs no FreeLibrary.
HMODULE moduleOf(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return nullptr;
    return module;
}

IEffectParamsA* asA(IUnknown* p) {
    return static_cast<IEffectParamsA*>(p);
}
IEffectParamsB* asB(IUnknown* p) {
    return static_cast<IEffectParamsB*>(p);
}
IEffectParamsC* asC(IUnknown* p) {
    return static_cast<IEffectParamsC*>(p);
}

} // namespace

// One framework operation by layout: the expression for each layout, E_NOTIMPL where it has none.
#define ZEPH_BY_LAYOUT(a, b, c)                                                                              \
    if (!m_params) return E_UNEXPECTED;                                                                      \
    switch (m_layout) {                                                                                      \
    case InterfaceLayout::A:                                                                                 \
        return a;                                                                                            \
    case InterfaceLayout::B:                                                                                 \
        return b;                                                                                            \
    case InterfaceLayout::C:                                                                                 \
        return c;                                                                                            \
    }                                                                                                        \
    return E_NOTIMPL

HRESULT PageParams::connect(IUnknown* object, const PluginDescriptor& plugin) {
    // Releasing first means a failed connect leaves the page disconnected rather than holding the
    // previous filter's interface.
    release();
    if (!object) return E_POINTER;
    void* p = nullptr;
    // A successful QueryInterface hands over one reference, which release later drops; a success
    // that yields a null pointer is treated as no interface.
    if (FAILED(object->QueryInterface(plugin.paramsIid, &p)) || !p) return E_NOINTERFACE;
    m_params = static_cast<IUnknown*>(p);
    m_layout = plugin.layout;
    return S_OK;
}

void PageParams::release() {
    // m_params is cleared after the Release, so a second release (as from the destructor after an
    // explicit one) does nothing.
    if (m_params) m_params->Release();
    m_params = nullptr;
}

HRESULT PageParams::getWaveFormat(WAVEFORMATEX* dest, int which) {
    ZEPH_BY_LAYOUT(asA(m_params)->GetWaveFormat(dest, which), asB(m_params)->GetWaveFormat(dest, which),
                   asC(m_params)->GetWaveFormat(dest, which));
}
HRESULT PageParams::registerEditorWindow(HWND window, int commandId) {
    ZEPH_BY_LAYOUT(asA(m_params)->RegisterEditorWindow(window, commandId),
                   asB(m_params)->RegisterEditorWindow(window, commandId),
                   asC(m_params)->RegisterEditorWindow(window, commandId));
}
HRESULT PageParams::selectProgramSlot(int slot) {
    ZEPH_BY_LAYOUT(asA(m_params)->SelectProgramSlot(slot), asB(m_params)->SelectProgramSlot(slot),
                   asC(m_params)->SelectProgramSlot(slot));
}
int PageParams::currentSlot() const {
    if (!m_params) return -1;
    // Every COM interface starts with its method table, whose first entry is QueryInterface.
    const void* const* methods = *reinterpret_cast<const void* const* const*>(m_params);
    // The address of moduleOf itself lies in this module, so it identifies the module to compare
    // against.
    const HMODULE own = moduleOf(reinterpret_cast<const void*>(&moduleOf));
    // When QueryInterface is some other module's code, the object is not this module's
    // EffectParams, and the cast in FromInterface would read foreign memory; -1 is answered
    // instead.
    if (!methods || !own || moduleOf(methods[0]) != own) return -1;
    return EffectParams::FromInterface(m_params)->CurrentSlotIndex();
}

HRESULT PageParams::loadProgramFile(const char* path) {
    ZEPH_BY_LAYOUT(asA(m_params)->LoadProgramFile(path), asB(m_params)->LoadProgramFile(path),
                   asC(m_params)->LoadProgramFile(path));
}
HRESULT PageParams::saveProgramFile(const char* path) {
    ZEPH_BY_LAYOUT(asA(m_params)->SaveProgramFile(path), asB(m_params)->SaveProgramFile(path),
                   asC(m_params)->SaveProgramFile(path));
}
HRESULT PageParams::undo() {
    ZEPH_BY_LAYOUT(asA(m_params)->Undo(), asB(m_params)->Undo(), asC(m_params)->Undo());
}
HRESULT PageParams::redo() {
    ZEPH_BY_LAYOUT(asA(m_params)->Redo(), asB(m_params)->Redo(), asC(m_params)->Redo());
}
HRESULT PageParams::copyProgramSlot() {
    // Layout C has no program-slot copy, and below no MIDI port operation either, so both answer
    // E_NOTIMPL there.
    ZEPH_BY_LAYOUT(asA(m_params)->CopyProgramSlot(), asB(m_params)->CopyProgramSlot(), E_NOTIMPL);
}
HRESULT PageParams::openMidiPorts() {
    ZEPH_BY_LAYOUT(asA(m_params)->OpenMidiPorts(), asB(m_params)->OpenMidiPorts(), E_NOTIMPL);
}
HRESULT PageParams::getMeter(float* dest, int channel) {
    // Layout B has no framework meter (see hasFrameworkMeter), so every meter operation answers
    // E_NOTIMPL for it.
    ZEPH_BY_LAYOUT(asA(m_params)->GetMeter(dest, channel), E_NOTIMPL, asC(m_params)->GetMeter(dest, channel));
}
HRESULT PageParams::getPeakHold(float* dest) {
    ZEPH_BY_LAYOUT(asA(m_params)->GetPeakHold(dest), E_NOTIMPL, asC(m_params)->GetPeakHold(dest));
}
HRESULT PageParams::resetPeakHold() {
    ZEPH_BY_LAYOUT(asA(m_params)->ResetPeakHold(), E_NOTIMPL, asC(m_params)->ResetPeakHold());
}
HRESULT PageParams::getMeterSource(BYTE* dest) {
    ZEPH_BY_LAYOUT(asA(m_params)->GetMeterSource(dest), E_NOTIMPL, asC(m_params)->GetMeterSource(dest));
}
HRESULT PageParams::setMeterSource(BYTE value) {
    ZEPH_BY_LAYOUT(asA(m_params)->SetMeterSource(value), E_NOTIMPL, asC(m_params)->SetMeterSource(value));
}
HRESULT PageParams::setMeterActive(BYTE value) {
    ZEPH_BY_LAYOUT(asA(m_params)->SetMeterActive(value), E_NOTIMPL, asC(m_params)->SetMeterActive(value));
}
