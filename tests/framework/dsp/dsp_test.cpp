// The signal-processing kit against formulas: bilinear designs against their analog prototypes,
// the section's difference equation against its transfer function, delay-line positions.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "biquad.h"
#include "channel_map.h"
#include "decibels.h"
#include "delay_line.h"
#include "guard_page_buffer.h"
#include "peak_scan.h"

namespace {

const double kPi = 3.14159265358979323846;
using cd = std::complex<double>;

// Analog prototypes at s = j * (analog frequency / corner).
cd prototype(int kind, cd s) {
    switch (kind) {
    case 0:
        return s / (s + 1.0); // HP1
    case 1:
        return 1.0 / (s + 1.0); // LP1
    case 2:
        return s * s / (s * s + std::sqrt(2.0) * s + 1.0); // HP2
    default:
        return 1.0 / (s * s + std::sqrt(2.0) * s + 1.0); // LP2
    }
}

BiquadSection design(int kind, double f, double fs) {
    switch (kind) {
    case 0:
        return DesignHighpass1(f, fs);
    case 1:
        return DesignLowpass1(f, fs);
    case 2:
        return DesignHighpass2(f, fs);
    default:
        return DesignLowpass2(f, fs);
    }
}

const char* const kKindNames[] = {"HP1", "LP1", "HP2", "LP2"};

} // namespace

TEST(Biquad, BilinearDesignsMatchTheAnalogPrototype) {
    const double rates[] = {8000, 44100, 192000};
    const double corners[] = {50, 800, 3000};
    for (int kind = 0; kind < 4; ++kind)
        for (double fs : rates)
            for (double fc : corners) {
                if (fc >= fs / 2.1) continue;
                const BiquadSection s = design(kind, fc, fs);
                // At the corner: |H| = 1/sqrt2 exactly (the prewarp maps the corner onto itself).
                EXPECT_NEAR(std::abs(BiquadResponse(s, fc, fs)), std::sqrt(0.5), 1e-9)
                    << "case " << kKindNames[kind] << " fs " << fs << " fc " << fc;
                // Elsewhere: the prototype at the prewarped analog frequency tan(pi f/fs)/K.
                const double k = BilinearK(fc, fs);
                for (double f : {fc / 4, fc / 2, fc * 2, fs / 2.5}) {
                    const cd s_ = cd(0, std::tan(kPi * f / fs) / k);
                    EXPECT_NEAR(std::abs(BiquadResponse(s, f, fs)), std::abs(prototype(kind, s_)), 1e-9)
                        << "case " << kKindNames[kind] << " fs " << fs << " fc " << fc << " f " << f;
                }
            }
}

TEST(Biquad, DifferenceEquationRealisesTheTransferFunction) {
    // Impulse response of the running section, transformed at a few frequencies, equals the
    // response formula (so a1 and a2 are added, not subtracted).
    const double fs = 48000;
    for (int kind = 0; kind < 4; ++kind) {
        const BiquadSection s = design(kind, 1000, fs);
        BiquadState st{};
        GuardPageBuffer<double> h(20000);
        for (size_t n = 0; n < h.size(); ++n)
            h[n] = ProcessBiquad(s, st, n == 0 ? 1.0 : 0.0, 0.0);
        for (double f : {100.0, 1000.0, 5000.0}) {
            cd sum = 0;
            for (size_t n = 0; n < h.size(); ++n)
                sum += h[n] * std::polar(1.0, -2 * kPi * f / fs * n);
            EXPECT_NEAR(std::abs(sum - BiquadResponse(s, f, fs)), 0.0, 1e-9)
                << "case " << kKindNames[kind] << " f " << f;
        }
    }
}

TEST(Biquad, SmallOutputsFlushToZero) {
    const BiquadSection s = DesignLowpass1(1000, 44100);
    BiquadState st{};
    ProcessBiquad(s, st, 1.0);
    int n = 0;
    while (st.y1 != 0.0 && n < 100000) {
        ProcessBiquad(s, st, 0.0);
        ++n;
    }
    EXPECT_EQ(st.y1, 0.0);
    EXPECT_LT(n, 100000);
    EXPECT_EQ(ProcessBiquad(s, st, 0.0), 0.0);
}

TEST(DelayLineTest, ReadsTheSampleWrittenDFramesAgo) {
    DelayLine line;
    ASSERT_TRUE(line.allocate(5));
    EXPECT_EQ(line.writePosition(), 0);
    // Write 1, 2, 3, ... one per frame; the write position runs downwards 0, 4, 3, ...
    std::vector<int> positions;
    for (int i = 1; i <= 12; ++i) {
        positions.push_back(line.writePosition());
        if (i > 5) {
            for (int d = 1; d <= 5; ++d)
                EXPECT_EQ(line.read(d), static_cast<float>(i - d)) << "case frame " << i << " delay " << d;
        }
        line.write(static_cast<float>(i));
        line.advance();
    }
    EXPECT_EQ((std::vector<int>{positions.begin(), positions.begin() + 6}),
              (std::vector<int>{0, 4, 3, 2, 1, 0}));
    // The sample d frames ago lies d positions after the write position (wrapping).
    EXPECT_EQ(line.readPosition(1), (line.writePosition() + 1) % 5);
    EXPECT_EQ(line.readPosition(5), line.writePosition());
    line.clear();
    EXPECT_EQ(line.read(3), 0.0f);
    EXPECT_FALSE(line.allocate(0));
    EXPECT_FALSE(line.allocated());
}

TEST(DelayLineTest, AdvanceByARunMatchesSingleSteps) {
    // A block routine writing data()[writePosition() - k] for k = 0 .. n-1 and then advancing by
    // n leaves the line as n single writes and steps would.
    for (int run : {0, 1, 3, 7}) {
        DelayLine stepped, walked;
        ASSERT_TRUE(stepped.allocate(7));
        ASSERT_TRUE(walked.allocate(7));
        int value = 1;
        for (int block = 0; block < 6; ++block) {
            // Runs never cross the wrap: the positions reached stay at 0 or above.
            const int n = run < walked.writePosition() + 1 ? run : walked.writePosition() + 1;
            for (int k = 0; k < n; ++k, ++value) {
                walked.data()[walked.writePosition() - k] = static_cast<float>(value);
                stepped.write(static_cast<float>(value));
                stepped.advance();
            }
            walked.advance(n);
            ASSERT_EQ(walked.writePosition(), stepped.writePosition())
                << "case run " << run << " block " << block;
            for (int d = 1; d <= 7; ++d)
                EXPECT_EQ(walked.read(d), stepped.read(d)) << "case run " << run << " block " << block;
            if (n == 0) {
                walked.advance(1); // past the wrap
                stepped.advance();
            }
        }
    }
}

TEST(Decibels, RoundTrip) {
    EXPECT_NEAR(DecibelsToGain(-6.0205999), 0.5, 1e-7);
    EXPECT_NEAR(DecibelsToGain(15.0), std::pow(10.0, 0.75), 1e-12);
    EXPECT_NEAR(GainToDecibels(DecibelsToGain(-3.5)), -3.5, 1e-12);
}

TEST(ChannelMap, OutputChannelTakesTheLastInputChannelAtMost) {
    struct Case {
        int out, in, expected;
    } cases[] = {{0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(InputChannelOf(c.out, c.in), c.expected) << "case out " << c.out << " of input " << c.in;
    static_assert(InputChannelOf(1, 1) == 0, "usable in constant expressions");
}

TEST(PeakScan, EveryFormGivesTheScalarWalksPeaks) {
    // The scalar walk in frame order: a level takes a magnitude only when it is larger, so a NaN
    // changes nothing (nor an infinity, where they count as 0). Each form reads exactly the block
    // (it ends at a guard page).
    const auto larger = [](float a, float b) { return b > a ? b : a; };
    const auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-1.5f, 1.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int width : {4, 8, 16}) {
        float none = 0.0f;
        if (!ScanPeaksOfWidth(width, nullptr, 0, 2, &none, &none)) continue; // no such form here
        for (int channels : {1, 2, 3}) {
            for (int frames : {0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 4096}) {
                for (int fill = 0; fill < 3; ++fill) {
                    GuardPageBuffer<float> block(static_cast<size_t>(frames) * channels);
                    for (size_t i = 0; i < block.size(); ++i) {
                        // 0: plain samples; 1: NaN samples among them; 2: the largest at the end,
                        // an infinity among the first, and negative zeros.
                        block[i] = sample(random);
                        if (fill == 1 && i % 5 == 2) block[i] = nan;
                        if (fill == 2) block[i] = i + 1 == block.size() ? -1.75f : (i == 1 ? -inf : -0.0f);
                    }
                    for (bool zero : {false, true}) {
                        // With zero, NaN and infinities count as 0.
                        const auto magnitude = [zero](float x) {
                            return zero && !std::isfinite(x) ? 0.0f : std::fabs(x);
                        };
                        for (float start : {0.0f, 0.9f}) {
                            float left = start, right = start / 2;
                            float wantLeft = left, wantRight = right;
                            for (int k = 0; k < frames; ++k) {
                                wantLeft = larger(wantLeft, magnitude(block[k * channels]));
                                wantRight =
                                    larger(wantRight, magnitude(block[k * channels + (channels > 1)]));
                            }
                            ASSERT_TRUE(
                                ScanPeaksOfWidth(width, block.data(), frames, channels, &left, &right, zero));
                            const std::string name =
                                "width " + std::to_string(width) + ", " + std::to_string(channels) +
                                " channels, " + std::to_string(frames) + " frames, fill " +
                                std::to_string(fill) + ", start " + std::to_string(start) +
                                (zero ? ", non-finite as zero" : "");
                            EXPECT_EQ(bits(left), bits(wantLeft)) << "case " << name;
                            EXPECT_EQ(bits(right), bits(wantRight)) << "case " << name;
                        }
                    }
                }
            }
        }
    }
}
