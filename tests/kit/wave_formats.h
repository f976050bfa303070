// The wave formats the tests hand the filters and parameter objects.
#pragma once

#include <windows.h>
#include <mmreg.h>

// 32-bit float, `channels` at `rate`.
inline WAVEFORMATEX floatFormat(DWORD rate, WORD channels) {
    return WAVEFORMATEX{WAVE_FORMAT_IEEE_FLOAT,          channels, rate, rate * 4u * channels,
                        static_cast<WORD>(4 * channels), 32,       0};
}

// 16-bit PCM, `channels` at `rate`.
inline WAVEFORMATEX Pcm(int rate, int channels) {
    WAVEFORMATEX wf{};
    wf.wFormatTag = WAVE_FORMAT_PCM;
    wf.nChannels = static_cast<WORD>(channels);
    wf.nSamplesPerSec = static_cast<DWORD>(rate);
    wf.wBitsPerSample = 16;
    wf.nBlockAlign = static_cast<WORD>(2 * channels);
    wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
    return wf;
}
