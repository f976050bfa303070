// EffectFilter's streaming side: work buffers, the Receive loop with 16-bit conversion and the
// zeroing of non-finite float input, the output type attached when the Output switch changes,
// and the tail drain at end of stream.
#include <algorithm>
#include <cstring>

#include "audio_format.h"
#include "effect_filter.h"
#include "params/effect_params.h"
#include "sample_convert.h"

HRESULT EffectFilter::AllocateWorkBuffers() {
    if (m_inFormat.wFormatTag == WAVE_FORMAT_PCM) {
        const SIZE_T bytes = sizeof(float) * static_cast<SIZE_T>(m_cbBuffer);
        m_inWork = static_cast<float*>(HeapAlloc(GetProcessHeap(), 0, bytes));
        m_outWork = static_cast<float*>(HeapAlloc(GetProcessHeap(), 0, bytes));
        // A buffer already obtained is freed by FreeWorkBuffers.
        if (!m_inWork || !m_outWork) return E_OUTOFMEMORY;
    } else {
        m_finiteWork = static_cast<float*>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(m_cbBuffer)));
        if (!m_finiteWork) return E_OUTOFMEMORY;
    }
    return S_OK;
}

void EffectFilter::FreeWorkBuffers() {
    if (m_inWork) HeapFree(GetProcessHeap(), 0, m_inWork);
    if (m_outWork) HeapFree(GetProcessHeap(), 0, m_outWork);
    if (m_finiteWork) HeapFree(GetProcessHeap(), 0, m_finiteWork);
    m_inWork = nullptr;
    m_outWork = nullptr;
    m_finiteWork = nullptr;
}

HRESULT EffectFilter::StartStreaming() {
    if (m_inFormat.nBlockAlign == 0 || m_outFormat.nBlockAlign == 0 || m_cbBuffer <= 0) return E_UNEXPECTED;
    HRESULT hr = AllocateWorkBuffers();
    if (FAILED(hr)) return hr;
    hr = m_switchType.Set(m_pOutput->CurrentMediaType());
    if (FAILED(hr)) return hr;
    m_refusedChannels = 0;
    m_resetPending = false; // PrepareDsp starts from nothing anyway
    return m_params->PrepareDsp(&m_inFormat, &m_outFormat);
}

HRESULT EffectFilter::StopStreaming() {
    FreeWorkBuffers();
    m_switchType.Clear();
    return m_params->ReleaseDsp();
}

void EffectFilter::ClearSampleProperties(IMediaSample* sample) {
    sample->SetTime(nullptr, nullptr);
    sample->SetMediaTime(nullptr, nullptr);
    sample->SetSyncPoint(FALSE);
    sample->SetDiscontinuity(FALSE);
    sample->SetPreroll(FALSE);
}

int EffectFilter::RunProcess(int mode, const float* in, int* inFrames, float* out, int* outFrames) {
    const int availableIn = inFrames ? *inFrames : 0;
    const int room = *outFrames;
    int result;
    {
        DenormalGuard guard;
        result = m_params->Process(mode, in, inFrames, out, outFrames);
    }
    // The counts drive pointer arithmetic: keep them inside what was offered.
    if (inFrames) *inFrames = std::min(std::max(*inFrames, 0), availableIn);
    *outFrames = std::min(std::max(*outFrames, 0), room);
    return result;
}

void EffectFilter::ResetAfterFlush() {
    if (!m_resetPending) return;
    m_resetPending = false;
    m_params->ResetDsp();
}

void EffectFilter::UpdateOutputTypeForSwitch(IMediaSample* sample) {
    if (OutputChannelsAllowed(m_inFormat, m_outFormat)) {
        m_refusedChannels = 0;
        return;
    }
    const int channels = ProposedOutputChannels(m_inFormat.nChannels);
    if (channels == m_refusedChannels) return; // asked already for this switch state
    IPin* downstream = m_pOutput->GetConnected();
    if (!downstream || !WaveFormatOf(m_switchType)) return;

    // Filled in place: the record was allocated when streaming started.
    const WAVEFORMATEX next = CompletedWaveFormat(m_outFormat, static_cast<WORD>(channels));
    SetFormatChannels(&m_switchType, static_cast<WORD>(channels));

    if (downstream->QueryAccept(&m_switchType) != S_OK || FAILED(sample->SetMediaType(&m_switchType))) {
        m_refusedChannels = channels; // keep the connected format and label nothing
        return;
    }
    // From this sample on the filter processes with the new output format, as SetMediaType
    // would have set it; the pin's stored type keeps its block size, so it is updated in place.
    m_outFormat = next;
    SetFormatChannels(&m_pOutput->MutableMediaType(), static_cast<WORD>(channels));
    m_params->SetWaveFormat(&m_outFormat, 1);
    m_params->NotifyEditors(1);
    m_refusedChannels = 0;
}

namespace {

// `dst` becomes a copy of `src`. In place where its format block (of at least `capacity` bytes)
// is large enough, as a pin's is for every format the filter streams, so that another thread
// reading the pin's type never meets a freed block; otherwise through a new block of that size.
HRESULT StoreType(CMediaType& dst, const CMediaType& src, ULONG capacity) {
    if (!dst.pbFormat || std::max(dst.cbFormat, capacity) < src.cbFormat || dst.pUnk || src.pUnk) {
        HRESULT hr = dst.Set(src);
        if (SUCCEEDED(hr) && !dst.ReserveFormatBuffer(capacity)) hr = E_OUTOFMEMORY;
        return hr;
    }
    dst.majortype = src.majortype;
    dst.subtype = src.subtype;
    dst.bFixedSizeSamples = src.bFixedSizeSamples;
    dst.bTemporalCompression = src.bTemporalCompression;
    dst.lSampleSize = src.lSampleSize;
    dst.formattype = src.formattype;
    std::memcpy(dst.pbFormat, src.pbFormat, src.cbFormat);
    dst.cbFormat = src.cbFormat;
    return S_OK;
}

} // namespace

HRESULT EffectFilter::ChangeInputType(const AM_MEDIA_TYPE& type, bool* outTypeChanged) {
    *outTypeChanged = false;
    if (m_pInput->CurrentMediaType() == type) return S_OK; // the type it streams already
    CMediaType in;
    HRESULT hr = in.Set(type);
    if (FAILED(hr)) return hr;
    if (m_pInput->CheckMediaType(&in) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    CMediaType out;
    if (CheckTransform(&in, &m_pOutput->CurrentMediaType()) == S_OK) {
        hr = out.Set(m_pOutput->CurrentMediaType());
    } else {
        // The check asked downstream already: it takes this type.
        hr = out.Set(in);
        if (SUCCEEDED(hr)) hr = DeriveOutputFormat(&out);
        *outTypeChanged = true;
    }
    if (FAILED(hr)) return hr;
    if (FAILED(hr = StoreType(m_pInput->MutableMediaType(), in, kPinFormatCapacity)) ||
        FAILED(hr = StoreType(m_pOutput->MutableMediaType(), out, kPinFormatCapacity)) ||
        FAILED(hr = StoreType(m_switchType, out, 0)))
        return hr;

    WAVEFORMATEX inPlain, outPlain;
    PlainWaveFormat(in, &inPlain);
    PlainWaveFormat(out, &outPlain);
    m_params->ReleaseDsp();
    FreeWorkBuffers();
    m_inFormat = CompletedWaveFormat(inPlain, inPlain.nChannels);
    m_outFormat = CompletedWaveFormat(outPlain, outPlain.nChannels);
    m_refusedChannels = 0;
    m_resetPending = false;
    hr = AllocateWorkBuffers();
    if (SUCCEEDED(hr)) hr = m_params->PrepareDsp(&m_inFormat, &m_outFormat);
    m_params->NotifyEditors(0);
    m_params->NotifyEditors(1);
    return hr;
}

HRESULT EffectFilter::Receive(IMediaSample* sample) {
    ResetAfterFlush();
    bool attachOutputType = false;
    AM_MEDIA_TYPE* changed = nullptr;
    if (sample->GetMediaType(&changed) == S_OK && changed) {
        HRESULT hr = ChangeInputType(*changed, &attachOutputType);
        DeleteMediaType(changed);
        if (FAILED(hr)) {
            // As a refused type on a sample is met in DirectShow: streaming stops until the next
            // flush or stop, the stream ends downstream and the graph hears why.
            m_pInput->SetRuntimeError();
            m_pOutput->DeliverEndOfStream();
            NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
            return hr == E_OUTOFMEMORY ? hr : VFW_E_INVALIDMEDIATYPE;
        }
    }
    REFERENCE_TIME start = 0, stop = 0;
    const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
    IMediaSample* out = nullptr;
    HRESULT hr = m_pOutput->GetDeliveryBuffer(&out, timed ? &start : nullptr, timed ? &stop : nullptr, 0);
    if (FAILED(hr)) return hr;
    if (attachOutputType) out->SetMediaType(&m_pOutput->MutableMediaType());

    int mode = sample->IsDiscontinuity() == S_OK ? 0 : 1;
    // Each property of the first output set once, to the input's or to what ClearSampleProperties
    // leaves.
    out->SetTime(timed ? &start : nullptr, timed ? &stop : nullptr);
    out->SetSyncPoint(sample->IsSyncPoint() == S_OK);
    out->SetDiscontinuity(mode == 0);
    out->SetPreroll(FALSE);
    LONGLONG mediaStart = 0, mediaStop = 0;
    const bool mediaTimed = sample->GetMediaTime(&mediaStart, &mediaStop) == S_OK;
    out->SetMediaTime(mediaTimed ? &mediaStart : nullptr, mediaTimed ? &mediaStop : nullptr);

    BYTE* src = nullptr;
    long remaining = sample->GetActualDataLength();
    if (FAILED(sample->GetPointer(&src)) || !src || remaining < 0) remaining = 0;

    UpdateOutputTypeForSwitch(out);

    const bool pcm = m_inFormat.wFormatTag == WAVE_FORMAT_PCM;
    const long inAlign = m_inFormat.nBlockAlign;
    const int inChannels = m_inFormat.nChannels;
    // Looked at once per sample: finite blocks, nearly all, go to the effect as they are, and so
    // does every block where the effect reads non-finite samples as 0 itself.
    const bool nonFinite =
        !pcm && !m_params->ReadsNonFiniteAsZero() &&
        HoldsNonFinite(reinterpret_cast<const float*>(src),
                       static_cast<size_t>(remaining / inAlign) * static_cast<size_t>(inChannels));
    const int finiteWorkFrames = static_cast<int>(m_cbBuffer / inAlign);
    for (bool first = true;; first = false) {
        // Re-read: the switch may have changed the output format for this sample.
        const long outAlign = m_outFormat.nBlockAlign;
        const int outChannels = m_outFormat.nChannels;
        BYTE* dst = nullptr;
        out->GetPointer(&dst);
        int outFrames = static_cast<int>(out->GetSize() / outAlign);
        int inFrames = static_cast<int>(remaining / inAlign);
        if (inFrames == 0) {
            // A trailing partial frame is dropped; an empty sample still carries its times.
            if (first) {
                out->SetActualDataLength(0);
                hr = m_pOutput->Deliver(out);
            }
            out->Release();
            return first ? hr : S_OK;
        }
        if (outFrames == 0) {
            out->Release();
            return VFW_E_BUFFER_OVERFLOW;
        }
        int result;
        if (pcm) {
            inFrames = std::min(inFrames, static_cast<int>(m_cbBuffer / inChannels));
            outFrames = std::min(outFrames, static_cast<int>(m_cbBuffer / outChannels));
            Int16ToFloat(reinterpret_cast<const int16_t*>(src), m_inWork,
                         static_cast<size_t>(inFrames) * inChannels);
            result = RunProcess(mode, m_inWork, &inFrames, m_outWork, &outFrames);
            if (result >= 0)
                FloatToInt16(m_outWork, reinterpret_cast<int16_t*>(dst),
                             static_cast<size_t>(outFrames) * outChannels);
        } else if (nonFinite) {
            inFrames = std::min(inFrames, finiteWorkFrames);
            CopyFinite(reinterpret_cast<const float*>(src), m_finiteWork,
                       static_cast<size_t>(inFrames) * inChannels);
            result = RunProcess(mode, m_finiteWork, &inFrames, reinterpret_cast<float*>(dst), &outFrames);
        } else {
            result = RunProcess(mode, reinterpret_cast<const float*>(src), &inFrames,
                                reinterpret_cast<float*>(dst), &outFrames);
        }
        if (result < 0) {
            out->Release();
            return static_cast<HRESULT>(result);
        }
        out->SetActualDataLength(outFrames * outAlign);
        hr = m_pOutput->Deliver(out);
        out->Release();
        if (FAILED(hr)) return hr;
        const long consumed = static_cast<long>(inFrames) * inAlign;
        // Done; or downstream wants nothing more; or the effect made no progress.
        if (consumed >= remaining || hr == S_FALSE || consumed == 0 || m_pInput->IsFlushing()) return hr;
        src += consumed;
        remaining -= consumed;
        hr = m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
        if (FAILED(hr)) return hr;
        ClearSampleProperties(out);
        mode = 1;
    }
}

HRESULT EffectFilter::EndOfStream() {
    ResetAfterFlush();
    if (!m_plugin.tail) return CTransformFilter::EndOfStream();
    if (!m_pOutput || !m_pOutput->IsConnected()) return S_OK;

    IMediaSample* out = nullptr;
    HRESULT hr = m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
    if (FAILED(hr)) return hr;
    const bool pcm = m_outFormat.wFormatTag == WAVE_FORMAT_PCM;
    for (;;) {
        if (m_pInput->IsFlushing()) {
            // The stream was flushed: its end belongs to the old segment.
            out->Release();
            return S_OK;
        }
        ClearSampleProperties(out);
        const long outAlign = m_outFormat.nBlockAlign;
        const int outChannels = m_outFormat.nChannels;
        BYTE* dst = nullptr;
        out->GetPointer(&dst);
        int outFrames = static_cast<int>(out->GetSize() / outAlign);
        if (pcm) outFrames = std::min(outFrames, static_cast<int>(m_cbBuffer / outChannels));
        int result =
            RunProcess(2, nullptr, nullptr, pcm ? m_outWork : reinterpret_cast<float*>(dst), &outFrames);
        if (result < 0) {
            // A failing tail ends here; the stream still ends.
            out->Release();
            break;
        }
        if (pcm)
            FloatToInt16(m_outWork, reinterpret_cast<int16_t*>(dst),
                         static_cast<size_t>(outFrames) * outChannels);
        hr = S_OK;
        if (outFrames > 0) {
            out->SetActualDataLength(outFrames * outAlign);
            hr = m_pOutput->Deliver(out);
        }
        out->Release();
        if (FAILED(hr)) {
            if (!m_pInput->IsFlushing()) m_pOutput->DeliverEndOfStream();
            return hr;
        }
        // Tail finished; downstream wants no more; or no progress although more was promised.
        if (result == 1 || hr == S_FALSE || outFrames == 0) break;
        hr = m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0);
        if (FAILED(hr)) return hr;
    }
    if (m_pInput->IsFlushing()) return S_OK;
    return m_pOutput->DeliverEndOfStream();
}
