// COM object base with the aggregation rules: every object has a non-delegating IUnknown that
// owns its reference count, and forwards the public IUnknown to its controlling (outer) unknown,
// which is the object itself when it is not aggregated. Every live object is counted for
// DllCanUnloadNow.
#pragma once

#include <windows.h>
#include <unknwn.h>

// Same vtable layout as IUnknown, so a pointer to it can be handed out as the inner IUnknown.
struct INonDelegatingUnknown {
    virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;
};

class CUnknown : public INonDelegatingUnknown {
public:
    // `outer` is the controlling unknown of an aggregate, or null for a stand-alone object.
    // The object starts with reference count 0; the creator takes the first reference.
    explicit CUnknown(IUnknown* outer);
    virtual ~CUnknown();
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    // Any thread. Answers IID_IUnknown with the non-delegating unknown; derived classes answer
    // their interfaces and call this last.
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
    ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

    // The controlling unknown (the object's own inner unknown when not aggregated).
    IUnknown* GetOwner() const { return m_owner; }
    // This object's inner (non-delegating) unknown as an IUnknown pointer.
    IUnknown* InnerUnknown() {
        return reinterpret_cast<IUnknown*>(static_cast<INonDelegatingUnknown*>(this));
    }

protected:
    volatile LONG m_refCount = 0;

private:
    IUnknown* m_owner;
};

// Stores `p` in `*ppv` with one reference added (through p's own AddRef, so a delegating
// interface adds it to its owner). S_OK.
HRESULT GetInterface(IUnknown* p, void** ppv);

// Objects alive in this module (every CUnknown counts) and outstanding server locks.
LONG DllObjectCount();
void DllLockServer(bool lock);
LONG DllLockCount();

// The public IUnknown of a class derived from CUnknown and one or more interfaces: all three
// go to the controlling unknown.
#define DECLARE_IUNKNOWN                                                                                     \
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {                                          \
        return GetOwner()->QueryInterface(riid, ppv);                                                        \
    }                                                                                                        \
    STDMETHODIMP_(ULONG) AddRef() override {                                                                 \
        return GetOwner()->AddRef();                                                                         \
    }                                                                                                        \
    STDMETHODIMP_(ULONG) Release() override {                                                                \
        return GetOwner()->Release();                                                                        \
    }
