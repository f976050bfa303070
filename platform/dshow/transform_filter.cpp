/*
 * Implements the transform filter's two pins and its Stop and Pause. The pins do their connection
 * bookkeeping through the base pin classes and call the filter's hooks with their direction. The
 * output pin refuses connections and types until the input is connected, because the output type
 * is derived from the input type. Samples take this path: the input pin's Receive under the
 * receive lock, then the filter's Receive, then an output buffer, Transform and Deliver. End of
 * stream, flushes and new segments go downstream through the output pin.
 */
#include "transform_filter.h"

#include <new>

#include "seeking.h"

// ---- input pin ------------------------------------------------------------------------------

CTransformInputPin::CTransformInputPin(CTransformFilter* filter, HRESULT* hr, const WCHAR* name)
    : CBaseInputPin(filter, &filter->m_csFilter, hr, name), m_transform(filter) {}

// The filter's hook gets the first say; the base check runs only when the hook succeeds.
HRESULT CTransformInputPin::CheckConnect(IPin* pin) {
    HRESULT hr = m_transform->CheckConnect(PINDIR_INPUT, pin);
    if (FAILED(hr)) return hr;
    return CBaseInputPin::CheckConnect(pin);
}

HRESULT CTransformInputPin::BreakConnect() {
    // The hook's result is ignored and the base always runs, so a hook cannot veto a
    // disconnection.
    m_transform->BreakConnect(PINDIR_INPUT);
    return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::CompleteConnect(IPin* receivePin) {
    HRESULT hr = m_transform->CompleteConnect(PINDIR_INPUT, receivePin);
    if (FAILED(hr)) return hr;
    return CBaseInputPin::CompleteConnect(receivePin);
}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType* mt) {
    HRESULT hr = m_transform->CheckInputType(mt);
    // Any result other than S_OK rejects the type, including success codes such as S_FALSE.
    if (hr != S_OK) return hr;
    CTransformOutputPin* output = m_transform->OutputPin();
    // With the output already connected, a new input type must still fit the agreed output type;
    // otherwise the downstream connection would break.
    if (output && output->IsConnected()) return m_transform->CheckTransform(mt, &output->CurrentMediaType());
    return S_OK;
}

HRESULT CTransformInputPin::SetMediaType(const CMediaType* mt) {
    HRESULT hr = CBaseInputPin::SetMediaType(mt);
    if (FAILED(hr)) return hr;
    return m_transform->SetMediaType(PINDIR_INPUT, mt);
}

STDMETHODIMP CTransformInputPin::Receive(IMediaSample* sample) {
    if (!sample) return E_POINTER;
    CAutoLock lock(&m_transform->m_csReceive);
    // The streaming check runs under the receive lock, so Stop, which takes the same lock, cannot
    // end streaming between this check and the filter's hook.
    HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK) return hr;
    return m_transform->Receive(sample);
}

STDMETHODIMP CTransformInputPin::EndOfStream() {
    CAutoLock lock(&m_transform->m_csReceive);
    HRESULT hr = CheckStreaming();
    if (hr != S_OK) return hr;
    MarkEndOfStream();
    return m_transform->EndOfStream();
}

STDMETHODIMP CTransformInputPin::BeginFlush() {
    CAutoLock lock(&m_transform->m_csFilter);
    // The filter lock is taken, not the receive lock: the streaming thread may sit in Deliver
    // holding the receive lock, and only the downstream BeginFlush below releases it. Without both
    // connections the flush flag is never set.
    if (!IsConnected() || !m_transform->OutputPin() || !m_transform->OutputPin()->IsConnected())
        return VFW_E_NOT_CONNECTED;
    HRESULT hr = CBaseInputPin::BeginFlush();
    if (FAILED(hr)) return hr;
    return m_transform->BeginFlush();
}

STDMETHODIMP CTransformInputPin::EndFlush() {
    CAutoLock lock(&m_transform->m_csFilter);
    if (!IsConnected() || !m_transform->OutputPin() || !m_transform->OutputPin()->IsConnected())
        return VFW_E_NOT_CONNECTED;
    {
        // The streaming thread sees the flush, stops, and leaves; nothing of the old segment is
        // delivered after this point.
        CAutoLock receive(&m_transform->m_csReceive);
        // Runs before the base EndFlush clears the flushing flag, so the first sample after the
        // flush never meets state from before it.
        m_transform->FlushStreamState();
        HRESULT hr = CBaseInputPin::EndFlush();
        if (FAILED(hr)) return hr;
    }
    // Passed downstream only once this pin accepts samples again, and outside the receive lock.
    return m_transform->EndFlush();
}

STDMETHODIMP CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    // The base's result is ignored; the caller gets the filter hook's result.
    CBaseInputPin::NewSegment(start, stop, rate);
    return m_transform->NewSegment(start, stop, rate);
}

// ---- output pin -----------------------------------------------------------------------------

CTransformOutputPin::CTransformOutputPin(CTransformFilter* filter, HRESULT* hr, const WCHAR* name)
    : CBaseOutputPin(filter, &filter->m_csFilter, hr, name), m_transform(filter) {
    // Made here, not on demand: the renderer asks for it from the streaming thread, which must
    // not need the filter lock (Stop holds it while it waits for that thread). The input pin is
    // created first.
    m_position = new (std::nothrow) CPosPassThru(GetOwner(), filter->InputPin());
    // A failure is reported through `hr`, and GetPin then deletes this pin.
    if (!m_position) *hr = E_OUTOFMEMORY;
}

CTransformOutputPin::~CTransformOutputPin() {
    // Deleted, not released: the pass-through forwards its reference counting to this pin, so its
    // lifetime is the pin's.
    delete m_position;
}

HRESULT STDMETHODCALLTYPE CTransformOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // GetInterface's AddRef goes through the pass-through to the pin's owner, so the caller's
    // reference keeps the pin alive. When allocation failed, the query falls through to the base.
    if (riid == IID_IMediaSeeking && m_position)
        return GetInterface(static_cast<IMediaSeeking*>(m_position), ppv);
    return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CTransformOutputPin::CheckConnect(IPin* pin) {
    if (!m_transform->InputPin() || !m_transform->InputPin()->IsConnected()) return E_UNEXPECTED;
    HRESULT hr = m_transform->CheckConnect(PINDIR_OUTPUT, pin);
    if (FAILED(hr)) return hr;
    return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformOutputPin::BreakConnect() {
    m_transform->BreakConnect(PINDIR_OUTPUT);
    return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* receivePin) {
    HRESULT hr = m_transform->CompleteConnect(PINDIR_OUTPUT, receivePin);
    if (FAILED(hr)) return hr;
    return CBaseOutputPin::CompleteConnect(receivePin);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* mt) {
    CTransformInputPin* input = m_transform->InputPin();
    if (!input || !input->IsConnected()) return E_UNEXPECTED;
    // The current input type comes first, then the candidate output type.
    return m_transform->CheckTransform(&input->CurrentMediaType(), mt);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType* mt) {
    HRESULT hr = CBaseOutputPin::SetMediaType(mt);
    if (FAILED(hr)) return hr;
    return m_transform->SetMediaType(PINDIR_OUTPUT, mt);
}

HRESULT CTransformOutputPin::GetMediaType(int position, CMediaType* mt) {
    CTransformInputPin* input = m_transform->InputPin();
    if (!input || !input->IsConnected()) return E_UNEXPECTED;
    return m_transform->GetMediaType(position, mt);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
    return m_transform->DecideBufferSize(allocator, request);
}

// ---- filter ---------------------------------------------------------------------------------

CTransformFilter::CTransformFilter(IUnknown* outer, REFCLSID clsid)
    : CBaseFilter(outer, &m_csFilter, clsid) {}

CTransformFilter::~CTransformFilter() {
    delete m_pInput;
    delete m_pOutput;
}

CBasePin* CTransformFilter::GetPin(int index) {
    // A null m_pInput is the only "not yet created" test. If the input fails, both stay null and a
    // later call retries. If only the output fails, it is not retried.
    if (!m_pInput) {
        HRESULT hr = S_OK;
        m_pInput = new (std::nothrow) CTransformInputPin(this, &hr, L"Input");
        if (m_pInput && FAILED(hr)) {
            delete m_pInput;
            m_pInput = nullptr;
        }
        if (m_pInput) {
            hr = S_OK;
            // Created after the input because its constructor passes InputPin() to the seeking
            // pass-through.
            m_pOutput = new (std::nothrow) CTransformOutputPin(this, &hr, L"Output");
            if (m_pOutput && FAILED(hr)) {
                delete m_pOutput;
                m_pOutput = nullptr;
            }
        }
    }
    // Any other index, for example -1 or 2, gives null.
    if (index == 0) return m_pInput;
    if (index == 1) return m_pOutput;
    return nullptr;
}

STDMETHODIMP CTransformFilter::Stop() {
    CAutoLock lock(&m_csFilter);
    if (m_state == State_Stopped) return S_OK;
    // Pause starts streaming only with both pins connected, so there is nothing to stop here; the
    // flag is reset so a later Pause can send end of stream again.
    if (!m_pInput || !m_pInput->IsConnected() || !m_pOutput || !m_pOutput->IsConnected()) {
        m_state = State_Stopped;
        m_bEOSDelivered = false;
        return S_OK;
    }
    // Decommit first: a streaming thread blocked in GetDeliveryBuffer (ours) or in the upstream
    // allocator returns, and then gives up the receive lock.
    m_pInput->Inactive();
    m_pOutput->Inactive();
    CAutoLock receive(&m_csReceive);
    // The state becomes Stopped even if StopStreaming fails; its error is still returned.
    HRESULT hr = StopStreaming();
    m_state = State_Stopped;
    m_bEOSDelivered = false;
    return hr;
}

STDMETHODIMP CTransformFilter::Pause() {
    CAutoLock lock(&m_csFilter);
    HRESULT hr = S_OK;
    if (m_state == State_Paused) return S_OK;
    // Makes sure both pins exist before their connections are tested.
    GetPin(0);
    if (!m_pInput || !m_pInput->IsConnected()) {
        // With no input, no data will ever arrive, so downstream gets a single end of stream; the
        // flag stops a repeat after Run and a second Pause until Stop clears it.
        if (m_pOutput && m_pOutput->IsConnected() && !m_bEOSDelivered) {
            m_pOutput->DeliverEndOfStream();
            m_bEOSDelivered = true;
        }
        m_state = State_Paused;
    } else if (!m_pOutput || !m_pOutput->IsConnected()) {
        m_state = State_Paused;
    } else {
        // Only a start from Stopped acquires stream resources; Run to Pause keeps them.
        if (m_state == State_Stopped) {
            CAutoLock receive(&m_csReceive);
            hr = StartStreaming();
            // The filter stays stopped: what StartStreaming obtained goes now, not at a Stop
            // that will find nothing to stop.
            if (FAILED(hr)) StopStreaming();
        }
        // The base Pause runs only after a successful start, so a failed start leaves the filter
        // in its previous state.
        if (SUCCEEDED(hr)) hr = CBaseFilter::Pause();
    }
    return hr;
}

HRESULT CTransformFilter::CopySampleProperties(IMediaSample* in, IMediaSample* out) {
    REFERENCE_TIME start = 0, stop = 0;
    // S_OK copies both times, VFW_S_NO_STOP_TIME only the start, and any other result clears the
    // times on `out`. Media times are copied only on S_OK. The setters' results are ignored, and
    // the function always returns S_OK.
    HRESULT hr = in->GetTime(&start, &stop);
    if (hr == S_OK)
        out->SetTime(&start, &stop);
    else if (hr == VFW_S_NO_STOP_TIME)
        out->SetTime(&start, nullptr);
    else
        out->SetTime(nullptr, nullptr);
    LONGLONG mediaStart = 0, mediaStop = 0;
    if (in->GetMediaTime(&mediaStart, &mediaStop) == S_OK)
        out->SetMediaTime(&mediaStart, &mediaStop);
    else
        out->SetMediaTime(nullptr, nullptr);
    out->SetSyncPoint(in->IsSyncPoint() == S_OK);
    out->SetPreroll(in->IsPreroll() == S_OK);
    out->SetDiscontinuity(in->IsDiscontinuity() == S_OK);
    return S_OK;
}

HRESULT CTransformFilter::Receive(IMediaSample* sample) {
    IMediaSample* out = nullptr;
    // May block until a buffer is free; once Stop decommits the allocator it fails, which ends
    // this Receive.
    HRESULT hr = m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    // Copied before Transform, so Transform can still override any of them.
    CopySampleProperties(sample, out);
    hr = Transform(sample, out);
    // Any success code from Transform, S_FALSE included, delivers the sample.
    if (SUCCEEDED(hr)) hr = m_pOutput->Deliver(out);
    // Released on every path after the buffer was obtained; downstream takes its own reference if
    // it keeps the sample.
    out->Release();
    return hr;
}

HRESULT CTransformFilter::EndOfStream() {
    return m_pOutput ? m_pOutput->DeliverEndOfStream() : S_OK;
}

HRESULT CTransformFilter::BeginFlush() {
    return m_pOutput ? m_pOutput->DeliverBeginFlush() : S_OK;
}

HRESULT CTransformFilter::EndFlush() {
    return m_pOutput ? m_pOutput->DeliverEndFlush() : S_OK;
}

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    return m_pOutput ? m_pOutput->DeliverNewSegment(start, stop, rate) : S_OK;
}
