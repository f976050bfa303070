// The audio formats the effect filter streams: 16-bit PCM or 32-bit IEEE float, mono or stereo,
// 8 kHz to 384 kHz, in a FORMAT_WaveFormatEx block.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <mmreg.h>

constexpr DWORD kMinSampleRateHz = 8000;
// Every delay line and tail is sized from the rate; above this the sizes stop being sensible.
constexpr DWORD kMaxSampleRateHz = 384000;

// S_OK when `mt` is an audio type the filter accepts as input (major type audio, not temporally
// compressed, format type FORMAT_WaveFormatEx with a block of at least 16 bytes, 1 or 2
// channels, tag 1 with 16 bits or tag 3 with 32 bits, rate in range); else E_INVALIDARG. The
// block is read only after its type, pointer and size are checked.
HRESULT CheckAudioType(const AM_MEDIA_TYPE& mt);

// `format` with `channels` channels and block align, bytes per second and cbSize recomputed
// (block align = bits / 8 x channels, bytes per second = rate x block align, cbSize 0).
WAVEFORMATEX CompletedWaveFormat(const WAVEFORMATEX& format, WORD channels);
