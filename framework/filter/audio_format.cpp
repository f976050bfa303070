#include "audio_format.h"

#include <uuids.h>
#include <cstring>

#include "platform/dshow/media_type.h"

HRESULT CheckAudioType(const AM_MEDIA_TYPE& mt) {
    if (mt.majortype != MEDIATYPE_Audio || mt.bTemporalCompression) return E_INVALIDARG;
    const WAVEFORMATEX* wf = WaveFormatOf(mt);
    if (!wf) return E_INVALIDARG;
    if (wf->nChannels < 1 || wf->nChannels > 2) return E_INVALIDARG;
    const bool pcm16 = wf->wFormatTag == WAVE_FORMAT_PCM && wf->wBitsPerSample == 16;
    const bool float32 = wf->wFormatTag == WAVE_FORMAT_IEEE_FLOAT && wf->wBitsPerSample == 32;
    if (!pcm16 && !float32) return E_INVALIDARG;
    if (wf->nSamplesPerSec < kMinSampleRateHz || wf->nSamplesPerSec > kMaxSampleRateHz) return E_INVALIDARG;
    return S_OK;
}

WAVEFORMATEX CompletedWaveFormat(const WAVEFORMATEX& format, WORD channels) {
    WAVEFORMATEX wf{};
    std::memcpy(&wf, &format, 16); // cbSize may lie beyond a 16-byte block
    wf.nChannels = channels;
    wf.nBlockAlign = static_cast<WORD>(wf.wBitsPerSample / 8 * channels);
    wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
    wf.cbSize = 0;
    return wf;
}
