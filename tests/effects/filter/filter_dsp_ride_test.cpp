// The filter's rides against the designs computed here: each frame of a glide is the design of the
// values between, programs before audio and new forms apply at once, an old form fades out beside
// the new one, and a random program on every block stays finite. Win32-free: links the filter's DSP
// library only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "filter_fixtures.h"
#include "signals.h"

namespace {

using testkit::noise;

// A glide from one static design to another: each frame's sections are the design of the frequency
// and Q between the two on their ratio scales and of the gain between on a line; the last frame's
// are the target's own.
TEST(FilterRide, EachFrameOfAGlideIsTheDesignOfTheValuesBetween) {
    struct Case {
        const char* name;
        FilterProgram from, to;
    };
    FilterProgram louder = program(1, 0, 0.3f);
    louder.gain = 0.7f;
    const Case cases[] = {
        {"LP 2 pol, an octave and Q up", program(0, 1, 0.629488289f, 0.125f), program(0, 1, 0.740984f, 0.4f)},
        {"BR 4 pol, down with less mix", program(3, 3, 0.5f, 0.8f), program(3, 3, 0.3f, 0.6f, 0.5f)},
        {"HP 1 pol, gain only", program(1, 0, 0.3f), louder},
    };
    const double fs = 44100.0;
    for (const Case& c : cases) {
        const FilterSettings a = Derive(c.from, fs), b = Derive(c.to, fs);
        Stream st(c.from, fs, 2, 2);
        st.run(noise(2 * 64, 3, 0.5f));
        st.dsp.glideTo(b);
        const int n = GlideFrames(kRideSeconds, fs);
        const std::vector<float> x = noise(2, 5, 0.5f);
        for (int k = 0; k < n; ++k) {
            st.run(x, 1);
            if (k % 97 != 0) continue;
            const double t = static_cast<double>(k) / n;
            const double f = a.frequencyHz * std::pow(b.frequencyHz / a.frequencyHz, t);
            const double q = a.q * std::pow(b.q / a.q, t);
            BiquadSection expected[2];
            filter::DesignSections(b.mode, b.poles, f, q, a.wetGain + (b.wetGain - a.wetGain) * t, fs,
                                   expected);
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_TRUE(sameSections(st.dsp.channelSections(ch), expected, 1e-9))
                    << c.name << " frame " << k;
        }
        st.run(x, 1);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE(sameSections(st.dsp.channelSections(ch), b.sections, 0.0)) << c.name;
    }
}

// Before any audio, after a reset and on a new mode, a program applies at once.
TEST(FilterRide, ProgramsWithNoAudioBeforeThemAndNewModesApplyAtOnce) {
    const double fs = 44100.0;
    const FilterSettings lower = Derive(program(0, 1, 0.5f), fs), higher = Derive(program(0, 1, 0.7f), fs);
    const FilterSettings band = Derive(program(2, 1, 0.7f), fs);
    Stream st(program(0, 1, 0.6f), fs, 1, 1);
    st.dsp.glideTo(lower);
    EXPECT_TRUE(sameSections(st.dsp.channelSections(0), lower.sections, 0.0)) << "before audio";
    st.run(noise(64, 3, 0.5f));
    st.dsp.glideTo(higher);
    EXPECT_FALSE(sameSections(st.dsp.channelSections(0), higher.sections, 1e-6)) << "streaming: a glide";
    st.dsp.reset();
    EXPECT_TRUE(sameSections(st.dsp.channelSections(0), higher.sections, 0.0)) << "after a reset";
    st.run(noise(64, 3, 0.5f));
    st.dsp.glideTo(band);
    EXPECT_TRUE(sameSections(st.dsp.channelSections(0), band.sections, 0.0)) << "a new mode";
}

// A new form while streaming: it starts from silence, and the form that ran fades out beside it,
// share (n - i) / n at frame i of the fade's n frames, on the sections it last ran.
TEST(FilterRide, ANewFormStartsFromSilenceWhileTheOldOneFadesOut) {
    const double fs = 44100.0;
    const FilterProgram before = program(0, 1, 0.6f, 0.5f), after = program(1, 3, 0.4f, 0.3f, 0.7f);
    const std::vector<float> first = noise(2 * 300, 3, 0.5f), second = noise(2 * 2000, 4, 0.5f);
    Stream ridden(before, fs, 2, 2), kept(before, fs, 2, 2), fresh(after, fs, 2, 2);
    ridden.run(first);
    kept.run(first);
    ridden.dsp.glideTo(Derive(after, fs));
    const std::vector<float> y = ridden.run(second, 441);
    const std::vector<float> old = kept.run(second), incoming = fresh.run(second);
    const int n = GlideFrames(kRideSeconds, fs);
    testkit::ExpectFramesNear(
        y, n, 2,
        [&](int i, double* expected) {
            const double share = static_cast<double>(n - i) / n;
            for (int c = 0; c < 2; ++c)
                expected[c] = (1.0 - share) * incoming[2 * i + c] + share * old[2 * i + c];
        },
        "the fade");
    EXPECT_TRUE(std::equal(y.begin() + 2 * n, y.end(), incoming.begin() + 2 * n)) << "after the fade";
}

// A program written before every block, as a host thread writing as fast as it can, in blocks from
// 7 frames up: swept ones among them (the sweep's sections stay its own while the gains and its
// settings glide), forms changing from block to block, and words no setter stores. The output
// stays finite and bounded.
TEST(FilterRide, AProgramOnEveryBlockStaysFiniteAndBounded) {
    FilterProgram autoWah = program(0, 1, 0.435755581f, 0.5f, 0.9f);
    autoWah.trackDest = filter::kDestFrequency;
    autoWah.trackAmount = 0.7f;
    FilterProgram lfoQ = program(3, 3, 0.9f, 1.0f);
    lfoQ.lfoDest = filter::kDestQ;
    lfoQ.lfoShape = filter::kShapeSine;
    lfoQ.lfoAmount = 1.0f;
    std::vector<FilterProgram> programs = {program(0, 1),
                                           program(3, 3, 0.147441432f, 1.0f),
                                           program(1, 3, 0.3f),
                                           autoWah,
                                           wah(),
                                           lfoProgram(filter::kShapeRect, 0.5f),
                                           lfoQ};
    for (uint32_t word : {0x7FC00000u, 0x7F800000u, 0xFF800000u, 0x4E6E6B28u, 0xBF800000u, 0xFFFFFFFFu}) {
        FilterProgram p;
        uint32_t words[sizeof p / 4];
        for (uint32_t& w : words)
            w = word;
        std::memcpy(&p, words, sizeof p);
        programs.push_back(p);
    }
    const double fs = 44100.0;
    for (int block : {7, 64, 512, 4096}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            std::mt19937 pick(seed);
            Stream st(programs[0], fs, 2, 2);
            const std::vector<float> x = noise(2 * block, seed, 0.5f);
            float peak = 0.0f;
            for (int b = 0; b < 200000 / block; ++b) {
                st.dsp.glideTo(Derive(programs[pick() % programs.size()], fs));
                for (float v : st.run(x, block)) {
                    ASSERT_TRUE(std::isfinite(v)) << "block " << block << " seed " << seed << " at " << b;
                    peak = std::max(peak, std::fabs(v));
                }
            }
            EXPECT_LT(peak, 1000.0f) << "block " << block << " seed " << seed;
        }
    }
}

} // namespace
