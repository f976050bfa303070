// The filter's persisted state: what a host stores with its graph through IPersistStream. Slot A
// is saved whichever slot is current; a load goes into the current slot. Any thread the host
// calls from; the parameter lock is taken only inside the target's copy and apply.
#pragma once

#include <windows.h>
#include <objidl.h>

#include "files/program_format.h"
#include "files/program_target.h"

// S_OK when the dirty flag is set, S_FALSE otherwise.
HRESULT PersistIsDirty(ProgramTarget& target);

// Reads exactly 24 + P bytes. The stream's failure is returned as it is; a short read, a wrong
// size, interface id or version gives E_FAIL. Nothing is applied unless everything arrived; on
// success the program goes through target.applyProgram and the editors are notified.
HRESULT PersistLoad(const ProgramFormat& format, ProgramTarget& target, IStream* stream);

// Writes header and slot A (24 + P bytes); a stream failure or a short write is returned (short:
// STG_E_MEDIUMFULL) and leaves the dirty flag alone; clearDirty clears it after a full write.
HRESULT PersistSave(const ProgramFormat& format, ProgramTarget& target, IStream* stream, BOOL clearDirty);

// 24 + P.
HRESULT PersistGetSizeMax(const ProgramFormat& format, ULARGE_INTEGER* size);

// IPersistStream for embedding in the filter: reference counting and QueryInterface go to the
// filter's controlling unknown; GetClassID answers the filter's class id.
class EffectPersistStream final : public IPersistStream {
public:
    EffectPersistStream(IUnknown* outer, const CLSID& filterClsid, const ProgramFormat& format,
                        ProgramTarget& target)
        : m_outer(outer), m_clsid(filterClsid), m_format(format), m_target(target) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        return m_outer->QueryInterface(iid, object);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return m_outer->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_outer->Release(); }

    STDMETHODIMP GetClassID(CLSID* clsid) override;
    STDMETHODIMP IsDirty() override { return PersistIsDirty(m_target); }
    STDMETHODIMP Load(IStream* stream) override { return PersistLoad(m_format, m_target, stream); }
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override {
        return PersistSave(m_format, m_target, stream, clearDirty);
    }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override { return PersistGetSizeMax(m_format, size); }

private:
    IUnknown* m_outer;
    CLSID m_clsid;
    ProgramFormat m_format;
    ProgramTarget& m_target;
};
