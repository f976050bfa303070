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
        // Noise first, then silence on the same state: the echoes and filters decay towards the
        // subnormal range, which must cost no more than the noise did. Called directly, without the
        // flush-to-zero mode the filter sets around it, so the routine's own flushes are measured.
        const std::vector<float> silence(in.size(), 0.0f);
        long long frames = 0;
        auto timed = [&](const std::vector<float>& input) {
            long long counted = 0;
            LARGE_INTEGER start, now;
            QueryPerformanceCounter(&start);
            double seconds = 0;
            do {
                for (int i = 0; i < 256; ++i) {
                    int inFrames = kBlock, outFrames = kBlock;
                    params.Process(frames == 0 ? 0 : 1, input.data(), &inFrames, out.data(), &outFrames);
                    frames += outFrames;
                    counted += outFrames;
                }
                QueryPerformanceCounter(&now);
                seconds = static_cast<double>(now.QuadPart - start.QuadPart) / frequency.QuadPart;
            } while (seconds < 1.5);
            return counted / seconds;
        };
        const double fps = timed(in);
        const double silentFps = timed(silence);
        std::printf("%-12s %12.0f frames/s  (%.0f x real time at 44.1 kHz stereo, block %d); "
                    "on silence after it %.0f frames/s (%.2f x the noise figure)\n",
                    params.FactoryProgramName(preset), fps, fps / kRate, kBlock, silentFps, silentFps / fps);
        params.ReleaseDsp();
    }
    return 0;
}
