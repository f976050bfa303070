// Frames per second through DelayParams::Process: float stereo, 44.1 kHz, blocks of 512 frames,
// for each factory program (the Tape Delay runs both feedback sections).
#include <windows.h>

#include <cstdio>
#include <vector>

#include "delay_params.h"

int main() {
    const int kBlock = 512;
    const DWORD kRate = 44100;
    WAVEFORMATEX format{WAVE_FORMAT_IEEE_FLOAT, 2, kRate, kRate * 8, 8, 32, 0};
    std::vector<float> in(2 * kBlock), out(2 * kBlock);
    unsigned seed = 1;
    for (float& v : in) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / (1 << 23);
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int preset = 0; preset < 4; ++preset) {
        DelayParams params;
        params.LoadFactoryProgram(preset);
        params.SetWaveFormat(&format, 0);
        params.SetWaveFormat(&format, 1);
        if (params.PrepareDsp(&format, &format) != S_OK) return 1;
        long long frames = 0;
        LARGE_INTEGER start, now;
        QueryPerformanceCounter(&start);
        double seconds = 0;
        do {
            for (int i = 0; i < 256; ++i) {
                int inFrames = kBlock, outFrames = kBlock;
                params.Process(frames == 0 ? 0 : 1, in.data(), &inFrames, out.data(), &outFrames);
                frames += outFrames;
            }
            QueryPerformanceCounter(&now);
            seconds = static_cast<double>(now.QuadPart - start.QuadPart) / frequency.QuadPart;
        } while (seconds < 1.5);
        const double fps = frames / seconds;
        std::printf("%-12s %12.0f frames/s  (%.0f x real time at 44.1 kHz stereo, block %d)\n",
                    params.FactoryProgramName(preset), fps, fps / kRate, kBlock);
        params.ReleaseDsp();
    }
    return 0;
}
