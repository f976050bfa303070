// The audio formats the effect filter streams: 16-bit PCM or 32-bit IEEE float, mono or stereo,
// 8 kHz to 384 kHz, in a FORMAT_WaveFormatEx block: the plain tag (1 or 3), or the same content
// as WAVE_FORMAT_EXTENSIBLE, which decoders and parsers offer for it.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <mmreg.h>

constexpr DWORD kMinSampleRateHz = 8000;
// Every delay line and tail is sized from the rate; above this the sizes stop being sensible.
constexpr DWORD kMaxSampleRateHz = 384000;

// The plain form (cbSize 0) of a type's wave format: the first 16 bytes of a plain block as they
// are; for WAVE_FORMAT_EXTENSIBLE (a block of at least 40 bytes, cbSize at least 22) tag 1 for the
// PCM subtype at 16 bits or tag 3 for the IEEE float subtype at 32 bits, when its valid bits equal
// its container's and its channel mask is 0 or names as many channels as it has. False for any
// other extensible block and for a type without a wave format.
bool PlainWaveFormat(const AM_MEDIA_TYPE& mt, WAVEFORMATEX* plain);
// True when the type's block is WAVE_FORMAT_EXTENSIBLE (40 bytes or more).
bool IsExtensible(const AM_MEDIA_TYPE& mt);

// S_OK when `mt` is an audio type the filter accepts as input (major type audio, not temporally
// compressed, format type FORMAT_WaveFormatEx with a block of at least 16 bytes, 1 or 2
// channels, tag 1 with 16 bits or tag 3 with 32 bits, plain or extensible as PlainWaveFormat
// reads it, rate in range); else E_INVALIDARG. The block is read only after its type, pointer and
// size are checked.
HRESULT CheckAudioType(const AM_MEDIA_TYPE& mt);

// `format` with `channels` channels and block align, bytes per second and cbSize recomputed
// (block align = bits / 8 x channels, bytes per second = rate x block align, cbSize 0).
WAVEFORMATEX CompletedWaveFormat(const WAVEFORMATEX& format, WORD channels);

// Rewrites the wave format of `mt` in place for `channels` channels: block align, bytes per second
// and the sample size recomputed. A plain block longer than 16 bytes gets cbSize 0; an extensible
// one keeps its form with valid bits equal to its container's and a mask for its channels: its own
// when the count stays and the mask names them, else front left and right for two channels and
// front centre for one. False (nothing written) without a wave format.
bool SetFormatChannels(AM_MEDIA_TYPE* mt, WORD channels);
