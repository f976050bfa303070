/*
 * Input pin of the effect filter. It reports a task-allocated id and vets each proposed input type
 * against the filter. The filter's input check comes first. While the output pin is connected, a
 * type the current output cannot follow is accepted only if the downstream pin accepts the output
 * format that DeriveOutputFormat builds from it.
 */
#include "effect_input_pin.h"

#include <cstring>

#include "effect_filter.h"

EffectInputPin::EffectInputPin(EffectFilter* filter, HRESULT* hr)
    : CTransformInputPin(filter, hr, L"Input"), m_effect(filter) {}

STDMETHODIMP EffectInputPin::QueryId(LPWSTR* id) {
    if (!id) return E_POINTER;
    static const WCHAR kId[] = L"In";
    *id = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof(kId)));
    if (!*id) return E_OUTOFMEMORY;
    std::memcpy(*id, kId, sizeof(kId));
    return S_OK;
}

HRESULT EffectInputPin::CheckMediaType(const CMediaType* mt) {
    HRESULT hr = m_effect->CheckInputType(mt);
    if (FAILED(hr)) return hr;
    CTransformOutputPin* output = m_effect->OutputPin();
    if (!output || !output->IsConnected()) return S_OK;
    // Only an exact S_OK keeps the current output; any other result goes on to the downstream
    // check.
    if (m_effect->CheckTransform(mt, &output->CurrentMediaType()) == S_OK) return S_OK;
    // The output would have to change: acceptable when downstream takes the matching type.
    CMediaType proposed;
    hr = proposed.Set(*mt);
    if (FAILED(hr)) return hr;
    hr = m_effect->DeriveOutputFormat(&proposed);
    if (FAILED(hr)) return hr;
    // Downstream's answer is returned as it stands, so S_FALSE from QueryAccept also rejects the
    // input type.
    return output->GetConnected()->QueryAccept(&proposed);
}
