/*
 * Implements IMediaSeeking without keeping any position state of its own. Each call asks the
 * stored input pin for the pin it is connected to, gets IMediaSeeking from that peer, forwards the
 * call, and releases the peer's interface again. Nothing is cached, so a reconnection upstream
 * takes effect on the next call. Out-pointers are checked here first, so a null one gives
 * E_POINTER even while the input is unconnected.
 */
#include "seeking.h"

CPosPassThru::CPosPassThru(IUnknown* owner, IPin* inputPin) : CUnknown(owner), m_inputPin(inputPin) {}

HRESULT STDMETHODCALLTYPE CPosPassThru::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // Only IMediaSeeking is added here; IID_IUnknown and every other IID fall through to CUnknown.
    if (riid == IID_IMediaSeeking) return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CPosPassThru::PeerSeeking(IMediaSeeking** seeking) {
    *seeking = nullptr;
    IPin* peer = nullptr;
    // ConnectedTo hands back the peer with a reference, which is dropped on the next lines
    // whatever QueryInterface returns; the IMediaSeeking obtained holds its own reference.
    if (!m_inputPin || FAILED(m_inputPin->ConnectedTo(&peer)) || !peer) return VFW_E_NOT_CONNECTED;
    HRESULT hr = peer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(seeking));
    peer->Release();
    // A peer without IMediaSeeking is reported as E_NOTIMPL, not as the QueryInterface error, so
    // callers can tell "no seeking upstream" apart from VFW_E_NOT_CONNECTED.
    if (FAILED(hr)) {
        *seeking = nullptr;
        return E_NOTIMPL;
    }
    return S_OK;
}

// Shared body of every forwarding method. It declares locals and always returns, so it must be the
// last statement and appear once per function. It returns the peer's HRESULT after releasing the
// reference PeerSeeking added.
#define ZEPH_PASS_THROUGH(call)                                                                              \
    IMediaSeeking* seeking = nullptr;                                                                        \
    HRESULT hr = PeerSeeking(&seeking);                                                                      \
    if (FAILED(hr)) return hr;                                                                               \
    hr = seeking->call;                                                                                      \
    seeking->Release();                                                                                      \
    return hr

STDMETHODIMP CPosPassThru::GetCapabilities(DWORD* capabilities) {
    if (!capabilities) return E_POINTER;
    ZEPH_PASS_THROUGH(GetCapabilities(capabilities));
}
STDMETHODIMP CPosPassThru::CheckCapabilities(DWORD* capabilities) {
    if (!capabilities) return E_POINTER;
    ZEPH_PASS_THROUGH(CheckCapabilities(capabilities));
}
STDMETHODIMP CPosPassThru::IsFormatSupported(const GUID* format) {
    if (!format) return E_POINTER;
    ZEPH_PASS_THROUGH(IsFormatSupported(format));
}
STDMETHODIMP CPosPassThru::QueryPreferredFormat(GUID* format) {
    if (!format) return E_POINTER;
    ZEPH_PASS_THROUGH(QueryPreferredFormat(format));
}
STDMETHODIMP CPosPassThru::GetTimeFormat(GUID* format) {
    if (!format) return E_POINTER;
    ZEPH_PASS_THROUGH(GetTimeFormat(format));
}
STDMETHODIMP CPosPassThru::IsUsingTimeFormat(const GUID* format) {
    if (!format) return E_POINTER;
    ZEPH_PASS_THROUGH(IsUsingTimeFormat(format));
}
STDMETHODIMP CPosPassThru::SetTimeFormat(const GUID* format) {
    if (!format) return E_POINTER;
    ZEPH_PASS_THROUGH(SetTimeFormat(format));
}
STDMETHODIMP CPosPassThru::GetDuration(LONGLONG* duration) {
    if (!duration) return E_POINTER;
    ZEPH_PASS_THROUGH(GetDuration(duration));
}
STDMETHODIMP CPosPassThru::GetStopPosition(LONGLONG* stop) {
    if (!stop) return E_POINTER;
    ZEPH_PASS_THROUGH(GetStopPosition(stop));
}
STDMETHODIMP CPosPassThru::GetCurrentPosition(LONGLONG* current) {
    if (!current) return E_POINTER;
    ZEPH_PASS_THROUGH(GetCurrentPosition(current));
}
STDMETHODIMP CPosPassThru::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                             const GUID* sourceFormat) {
    if (!target) return E_POINTER;
    ZEPH_PASS_THROUGH(ConvertTimeFormat(target, targetFormat, source, sourceFormat));
}
STDMETHODIMP CPosPassThru::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                        DWORD stopFlags) {
    // The pointers of SetPositions, GetPositions, GetAvailable and SetRate's value go to the peer
    // unchecked; any validation is the upstream implementation's.
    ZEPH_PASS_THROUGH(SetPositions(current, currentFlags, stop, stopFlags));
}
STDMETHODIMP CPosPassThru::GetPositions(LONGLONG* current, LONGLONG* stop) {
    ZEPH_PASS_THROUGH(GetPositions(current, stop));
}
STDMETHODIMP CPosPassThru::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
    ZEPH_PASS_THROUGH(GetAvailable(earliest, latest));
}
STDMETHODIMP CPosPassThru::SetRate(double rate) {
    ZEPH_PASS_THROUGH(SetRate(rate));
}
STDMETHODIMP CPosPassThru::GetRate(double* rate) {
    if (!rate) return E_POINTER;
    ZEPH_PASS_THROUGH(GetRate(rate));
}
STDMETHODIMP CPosPassThru::GetPreroll(LONGLONG* preroll) {
    if (!preroll) return E_POINTER;
    ZEPH_PASS_THROUGH(GetPreroll(preroll));
}

#undef ZEPH_PASS_THROUGH
