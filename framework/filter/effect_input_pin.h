// The effect filter's input pin ("Input", id "In"). A new input type while the output is
// connected is accepted when it fits the output's type, or when downstream accepts the output
// type this input would get (the filter then reconnects its output).
#pragma once

#include "platform/dshow/dshow_base.h"

class EffectFilter;

class EffectInputPin final : public CTransformInputPin {
public:
    EffectInputPin(EffectFilter* filter, HRESULT* hr);

    // A task-allocated copy of L"In"; E_POINTER for a null argument.
    STDMETHODIMP QueryId(LPWSTR* id) override;
    STDMETHODIMP QueryInternalConnections(IPin** pins, ULONG* count) override { return E_NOTIMPL; }
    // Application thread, under the filter lock (or none for QueryAccept); allocates the
    // proposed output type; never blocks beyond downstream's QueryAccept.
    HRESULT CheckMediaType(const CMediaType* mt) override;

protected:
    // Our own allocator (memory_allocator.h): upstream that takes it hands the effect samples
    // without the system allocator's kernel objects on every one.
    HRESULT CreateAllocator(IMemAllocator** allocator) override { return CreateOwnAllocator(allocator); }

private:
    EffectFilter* m_effect;
};
