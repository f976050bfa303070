// IMediaSeeking of an output pin passed through to the pin upstream of the filter's input, so
// that a host can seek the stream and read its duration through the renderer.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <vfwmsgs.h>

#include "unknown.h"

class CPosPassThru final : public CUnknown, public IMediaSeeking {
public:
    // `owner` is the output pin's IUnknown (reference counting goes there); `inputPin` the
    // filter's input pin, whose peer answers the calls. Any thread; no lock; never allocates.
    CPosPassThru(IUnknown* owner, IPin* inputPin);
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP GetCapabilities(DWORD* capabilities) override;
    STDMETHODIMP CheckCapabilities(DWORD* capabilities) override;
    STDMETHODIMP IsFormatSupported(const GUID* format) override;
    STDMETHODIMP QueryPreferredFormat(GUID* format) override;
    STDMETHODIMP GetTimeFormat(GUID* format) override;
    STDMETHODIMP IsUsingTimeFormat(const GUID* format) override;
    STDMETHODIMP SetTimeFormat(const GUID* format) override;
    STDMETHODIMP GetDuration(LONGLONG* duration) override;
    STDMETHODIMP GetStopPosition(LONGLONG* stop) override;
    STDMETHODIMP GetCurrentPosition(LONGLONG* current) override;
    STDMETHODIMP ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                   const GUID* sourceFormat) override;
    STDMETHODIMP SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                              DWORD stopFlags) override;
    STDMETHODIMP GetPositions(LONGLONG* current, LONGLONG* stop) override;
    STDMETHODIMP GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
    STDMETHODIMP SetRate(double rate) override;
    STDMETHODIMP GetRate(double* rate) override;
    STDMETHODIMP GetPreroll(LONGLONG* preroll) override;

private:
    // The upstream pin's IMediaSeeking with a reference, or VFW_E_NOT_CONNECTED / E_NOTIMPL.
    HRESULT PeerSeeking(IMediaSeeking** seeking);
    IPin* m_inputPin;
};
