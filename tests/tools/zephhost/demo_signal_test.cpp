// The demo signal: its length, level, determinism, and the rests that let an effect's tail show.
#include <gtest/gtest.h>

#include <cmath>

#include "demo_signal.h"

using namespace zephhost;

namespace {

double rmsOf(const DemoSignal& d, double fromSeconds, double toSeconds, int channel) {
    const size_t from = size_t(fromSeconds * d.sampleRate), to = size_t(toSeconds * d.sampleRate);
    double sum = 0.0;
    for (size_t n = from; n < to; ++n) {
        const double s = d.samples[2 * n + channel] / 32768.0;
        sum += s * s;
    }
    return std::sqrt(sum / double(to - from));
}

} // namespace

TEST(DemoSignal, IsStereoOfTheAskedLengthPeakingNearMinus3dB) {
    for (uint32_t rate : {22050u, 44100u, 96000u}) {
        const DemoSignal demo = makeDemoSignal(rate, 5.0);
        EXPECT_EQ(demo.channels, 2) << "case " << rate;
        ASSERT_EQ(demo.samples.size(), size_t(2 * 5 * rate)) << "case " << rate;
        int peak = 0;
        for (int16_t s : demo.samples)
            peak = std::max(peak, std::abs(int(s)));
        const double peakDb = 20.0 * std::log10(peak / 32768.0);
        EXPECT_NEAR(peakDb, -3.0, 0.1) << "case " << rate;
    }
}

TEST(DemoSignal, IsDeterministicAndPannedWithAudibleRests) {
    const DemoSignal a = makeDemoSignal(44100, 6.0);
    const DemoSignal b = makeDemoSignal(44100, 6.0);
    EXPECT_EQ(a.samples, b.samples);
    // The first phrase sounds; a beat-long rest (beats 4-5 at 110 bpm) is far quieter.
    const double beat = 60.0 / 110.0;
    const double phrase = rmsOf(a, 0.0, 2.0 * beat, 0);
    EXPECT_GT(phrase, 0.03);
    EXPECT_LT(rmsOf(a, 4.2 * beat, 5.5 * beat, 0), phrase / 10.0);
    // The plucks are panned: the side signal L - R carries a good part of the phrase.
    double side = 0.0;
    const size_t frames = size_t(2.0 * beat * a.sampleRate);
    for (size_t n = 0; n < frames; ++n) {
        const double d = (a.samples[2 * n] - a.samples[2 * n + 1]) / 32768.0;
        side += d * d;
    }
    EXPECT_GT(std::sqrt(side / double(frames)), 0.2 * phrase);
}
