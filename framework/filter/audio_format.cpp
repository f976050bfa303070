/*
 * Reads, checks and rewrites the wave format blocks of DirectShow audio media types.
 * PlainWaveFormat folds an extensible block into its plain equivalent, so CheckAudioType and the
 * filter treat both forms alike. CompletedWaveFormat recomputes the derived fields for a channel
 * count. SetFormatChannels writes that result back into a type's own block after fixing up its
 * extensible part. ExtensibleOf alone decides whether a block may be read with the 40-byte
 * extensible layout.
 */
#include "audio_format.h"

#include <uuids.h>
#include <cstring>

#include "platform/dshow/media_type.h"

static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40, "the extensible block as the platform lays it out");

namespace {

// These are the bytes after the 18-byte header that an extensible block must declare in cbSize: 40
// - 18 = 22.
constexpr WORD kExtensibleExtraBytes = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX); // 22
constexpr DWORD kStereoMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
constexpr DWORD kMonoMask = SPEAKER_FRONT_CENTER;

// Counts set bits by clearing the lowest one on each pass. For example, 0x3 (front left and right)
// takes two passes and gives 2, which matches a stereo channel count.
int BitCount(DWORD v) {
    int n = 0;
    for (; v; v &= v - 1)
        ++n;
    return n;
}

// Returns null unless the block is tagged extensible and the media type says it holds the full 40
// bytes, so no caller reads Samples, the mask or SubFormat past the block's end.
WAVEFORMATEXTENSIBLE* ExtensibleOf(const AM_MEDIA_TYPE& mt) {
    const WAVEFORMATEX* wf = WaveFormatOf(mt);
    if (!wf || wf->wFormatTag != WAVE_FORMAT_EXTENSIBLE || mt.cbFormat < sizeof(WAVEFORMATEXTENSIBLE))
        return nullptr;
    return reinterpret_cast<WAVEFORMATEXTENSIBLE*>(mt.pbFormat);
}

} // namespace

bool IsExtensible(const AM_MEDIA_TYPE& mt) {
    return ExtensibleOf(mt) != nullptr;
}

bool PlainWaveFormat(const AM_MEDIA_TYPE& mt, WAVEFORMATEX* plain) {
    const WAVEFORMATEX* wf = WaveFormatOf(mt);
    if (!wf) return false;
    WAVEFORMATEX out{};
    std::memcpy(&out, wf, 16); // cbSize may lie beyond a 16-byte block
    if (wf->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        const WAVEFORMATEXTENSIBLE* ext = ExtensibleOf(mt);
        if (!ext || ext->Format.cbSize < kExtensibleExtraBytes) return false;
        // A plain tag cannot express valid bits below the container size (such as 24 in 32), or a
        // mask naming a different number of speakers than nChannels, so such blocks are refused
        // rather than folded.
        if (ext->Samples.wValidBitsPerSample != ext->Format.wBitsPerSample) return false;
        if (ext->dwChannelMask != 0 && BitCount(ext->dwChannelMask) != ext->Format.nChannels) return false;
        // Only the two sample layouts the filter streams get a plain tag. Any other subtype or
        // width returns false and leaves *plain untouched.
        if (ext->SubFormat == MEDIASUBTYPE_PCM && ext->Format.wBitsPerSample == 16)
            out.wFormatTag = WAVE_FORMAT_PCM;
        else if (ext->SubFormat == MEDIASUBTYPE_IEEE_FLOAT && ext->Format.wBitsPerSample == 32)
            out.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        else
            return false;
    }
    *plain = out;
    return true;
}

HRESULT CheckAudioType(const AM_MEDIA_TYPE& mt) {
    if (mt.majortype != MEDIATYPE_Audio || mt.bTemporalCompression) return E_INVALIDARG;
    WAVEFORMATEX plain;
    // The checks below run on the folded form, so an extensible block passes exactly when its
    // plain equivalent would.
    if (!PlainWaveFormat(mt, &plain)) return E_INVALIDARG;
    const WAVEFORMATEX* wf = &plain;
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
    // For example, 16 bits, 2 channels at 44100 Hz gives block align 16 / 8 * 2 = 4 and 44100 * 4
    // = 176400 bytes per second.
    wf.nBlockAlign = static_cast<WORD>(wf.wBitsPerSample / 8 * channels);
    wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
    wf.cbSize = 0;
    return wf;
}

bool SetFormatChannels(AM_MEDIA_TYPE* mt, WORD channels) {
    auto* wf = reinterpret_cast<WAVEFORMATEX*>(mt->pbFormat);
    if (!WaveFormatOf(*mt)) return false;
    if (WAVEFORMATEXTENSIBLE* ext = ExtensibleOf(*mt)) {
        // The block's own mask is kept only when the count is unchanged and the mask still names
        // that many speakers. Going from 1 to 2 channels replaces front centre with front left and
        // right.
        const bool keepMask = ext->Format.nChannels == channels && ext->dwChannelMask != 0 &&
                              BitCount(ext->dwChannelMask) == channels;
        if (!keepMask) ext->dwChannelMask = channels == 2 ? kStereoMask : kMonoMask;
        ext->Samples.wValidBitsPerSample = ext->Format.wBitsPerSample;
        ext->Format.cbSize = kExtensibleExtraBytes;
    }
    const WAVEFORMATEX completed = CompletedWaveFormat(*wf, channels);
    // Only the first 16 bytes are written back, so cbSize and the extensible part set above
    // survive. A plain block's cbSize is zeroed separately, and only when the block is long enough
    // to hold it.
    std::memcpy(wf, &completed, 16);
    if (!IsExtensible(*mt) && mt->cbFormat > 16) wf->cbSize = 0;
    // The type's fixed sample size follows the new block align, for example 4 for 16-bit stereo.
    mt->lSampleSize = completed.nBlockAlign;
    return true;
}
