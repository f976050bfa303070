// The filter's designs and block routine against references computed here: the analog
// prototypes through the bilinear map, the band designs' closed forms, a naive double cascade,
// the LFO's shapes and period, the level tracking's settled cut-off, and fixtures for inputs and
// settings that used to run a design away. Win32-free: links the filter's DSP library only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "filter_fixtures.h"
#include "signals.h"

namespace {

using testkit::noise;

using cd = std::complex<double>;
using testkit::kPi;

// Multiplies the complex responses of the sections in cascade at hz, using only the first section
// when count is 1, so the magnitude of the result is the whole design's gain at that frequency.
cd digital(const BiquadSection* s, int count, double hz, double fs) {
    return count == 1 ? BiquadResponse(s[0], hz, fs)
                      : BiquadResponse(s[0], hz, fs) * BiquadResponse(s[1], hz, fs);
}

// |H(jW)| of the analog prototype at normalised frequency W (corner or centre at 1).
double analog(int mode, int poles, double q, double w, double W) {
    // The band reference is |H|² = 1/(1 + y⁴) for the bandpass and y⁴/(1 + y⁴) for the reject,
    // with y = (W² − 1)q/W; at the centre W = 1, y is 0, so the bandpass gives w and the reject
    // gives 0.
    if (filter::IsBand(mode)) {
        const double x = std::pow((W * W - 1.0) * q / W, 4.0);
        return w * std::sqrt(mode == filter::kModeBandpass ? 1.0 / (1.0 + x) : x / (1.0 + x));
    }
    // The lowpass is evaluated at s = jW; the highpass uses 1/(jW) = −j/W, which is why the real
    // part is 0 and the imaginary part is −1/W.
    const cd s(0.0, mode == filter::kModeLowpass ? W : -1.0 / W); // HP: s -> 1/s
    const double r2 = std::sqrt(2.0);
    cd h;
    // The poles index runs 0 to 3 for first to fourth order; for case 2 at q = 1/√2 the quadratic
    // term is s/1, so the factor is s² + s + 1 beside s + 1.
    switch (poles) {
    case 0:
        h = 1.0 / (s + 1.0);
        break;
    case 1:
        h = 1.0 / (s * s + s / q + 1.0);
        break;
    case 2:
        h = 1.0 / ((s * s + s / (q * r2) + 1.0) * (s + 1.0));
        break;
    default:
        // Only the first quadratic factor scales with q; the second factor's damping is fixed, so
        // Q moves only one resonance of the fourth-order prototype.
        h = 1.0 / ((s * s + 0.7653 / (q * r2) * s + 1.0) * (s * s + 1.84776 * s + 1.0));
        break;
    }
    // The wet gain w multiplies the prototype, so the reference is compared with designs made with
    // the same wet gain.
    return w * std::abs(h);
}

// The stability triangle of 1 - a1 z^-1 - a2 z^-2.
bool stable(const BiquadSection& s) {
    // With this sign convention the feedback terms are added, as in the naive cascade below; the
    // stored LP section (a1 1.813785106, a2 −0.829436186) passes, since 1.8138 < 1 + 0.8294. The
    // finite check on the b sum also rejects NaN or infinite numerators.
    return std::isfinite(s.b0 + s.b1 + s.b2) && std::fabs(s.a2) < 1.0 && std::fabs(s.a1) < 1.0 - s.a2;
}

// ---- designs ----------------------------------------------------------------------------------

TEST(FilterDesign, MagnitudeFollowsTheAnalogPrototypeThroughTheBilinearMap) {
    const double rates[] = {8000.0, 44100.0, 192000.0};
    const double w = 0.8;
    for (double fs : rates) {
        for (int mode = 0; mode < 4; ++mode) {
            // The cap is the highest frequency this mode may take at this rate; any probe
            // frequency above it is skipped.
            const double cap = filter::FrequencyLimit(mode, fs);
            for (int poles = 0; poles < 4; ++poles) {
                // BP2 and BR2 are not bilinear designs; their closed form is checked below.
                if (filter::IsBand(mode) && poles < 2) continue;
                for (double f : {50.0, 1000.0, cap}) {
                    if (f > cap) continue;
                    // Band designs get a Q floor that depends on f and fs, never below 0.125,
                    // while low and high pass start at 0.5; a listed q below the floor is skipped.
                    const double qlow = filter::IsBand(mode) ? std::max(0.125, filter::BandMinQ(f, fs)) : 0.5;
                    for (double q : {qlow, 1.0 / std::sqrt(2.0), 8.0}) {
                        if (q < qlow) continue;
                        BiquadSection s[2];
                        const int n = filter::DesignSections(mode, poles, f, q, w, fs, s);
                        // Poles index 0 or 1 gives one section and 2 or 3 gives two.
                        ASSERT_EQ(n, poles < 2 ? 1 : 2);
                        for (double r : {0.25, 0.5, 0.9, 1.0, 1.1, 2.0, 4.0}) {
                            const double probe = f * r;
                            // Probes near Nyquist are skipped, since the tangent of the warp grows
                            // without bound there.
                            if (probe >= 0.49 * fs) continue;
                            // This is the bilinear frequency warp, normalised so the corner maps
                            // to 1: at r = 1 the probe equals f and W is exactly 1.
                            const double W = std::tan(kPi * probe / fs) / std::tan(kPi * f / fs);
                            const double ref = analog(mode, poles, q, w, W);
                            const double got = std::abs(digital(s, n, probe, fs));
                            // The relative tolerance is padded by 1e-9 so that deep stop-band
                            // values near zero do not fail on rounding alone.
                            EXPECT_NEAR(got, ref, 1e-6 * ref + 1e-9)
                                << "fs " << fs << " mode " << mode << " poles " << poles << " f " << f
                                << " q " << q << " at " << probe;
                        }
                    }
                }
            }
        }
    }
}

TEST(FilterDesign, SecondOrderBandsAreComplementaryWithTheirClosedForm) {
    for (double fs : {8000.0, 44100.0, 192000.0})
        for (double f : {50.0, 1000.0, filter::FrequencyLimit(2, fs)})
            for (double q : {std::max(0.125, filter::BandMinQ(f, fs)), 1.0 / std::sqrt(2.0), 8.0}) {
                const double w = 0.8;
                BiquadSection bp[2], br[2];
                // "1 pol" and "2 pol" give the same section.
                ASSERT_EQ(filter::DesignSections(2, 0, f, q, w, fs, bp), 1);
                ASSERT_EQ(filter::DesignSections(3, 1, f, q, w, fs, br), 1);
                const double w0 = 2.0 * kPi * f / fs;
                // tb is the tangent of half the bandwidth angle, w0/(2q), used by the closed form
                // below.
                const double tb = std::tan(w0 / (2.0 * q));
                for (double r : {0.3, 0.8, 1.0, 1.25, 3.0}) {
                    const double probe = f * r;
                    if (probe >= 0.49 * fs) continue;
                    const cd hp = digital(bp, 1, probe, fs), hr = digital(br, 1, probe, fs);
                    // The complex sum, not the magnitudes, must equal the wet gain at every probe,
                    // so the two sections share poles and their phases cancel.
                    EXPECT_NEAR(std::abs(hp + hr - w), 0.0, 1e-9);
                    const double om = 2.0 * kPi * probe / fs;
                    // At the centre probe (r = 1) cos(om) equals cos(w0), x is 0, and the bandpass
                    // power is w², 0.64 here.
                    const double x = (std::cos(om) - std::cos(w0)) / (std::sin(om) * tb);
                    EXPECT_NEAR(std::norm(hp), w * w / (1.0 + x * x), 1e-9);
                }
            }
}

TEST(FilterDesign, StoredSectionsOfTheOriginalTables) {
    struct Case {
        int mode, poles;
        BiquadSection s0, s1;
    };
    // The identity section passes input unchanged; for one-section designs the test requires the
    // second slot to hold it.
    const BiquadSection id = {1, 0, 0, 0, 0};
    // f = 1000 Hz, Q = 0.7, fs = 48000, wet gain 0.8.
    const Case cases[] = {
        {0, 1, {0.003130216, 0.006260432, 0.003130216, 1.813785106, -0.829436186}, id},
        {1, 0, {0.750790585, -0.750790585, 0.0, 0.876976463, 0.0}, id},
        {3,
         3,
         {0.723016469, -1.433661925, 0.723016469, 1.777204067, -0.822414511},
         {0.970129801, -1.923660413, 0.970129801, 1.929121217, -0.934798799}},
    };
    for (const Case& c : cases) {
        BiquadSection s[2];
        // All cases share f 1000 Hz, Q 0.7, wet gain 0.8 and fs 48000, matching the stored values
        // to 1e-9.
        filter::DesignSections(c.mode, c.poles, 1000.0, 0.7, 0.8, 48000.0, s);
        const BiquadSection* want[2] = {&c.s0, &c.s1};
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(s[k].b0, want[k]->b0, 1e-9) << c.mode << c.poles << k;
            EXPECT_NEAR(s[k].b1, want[k]->b1, 1e-9) << c.mode << c.poles << k;
            EXPECT_NEAR(s[k].b2, want[k]->b2, 1e-9) << c.mode << c.poles << k;
            EXPECT_NEAR(s[k].a1, want[k]->a1, 1e-9) << c.mode << c.poles << k;
            EXPECT_NEAR(s[k].a2, want[k]->a2, 1e-9) << c.mode << c.poles << k;
        }
    }
}

TEST(FilterDesign, EveryReachableDesignIsStable) {
    const double rates[] = {8000, 11025, 22050, 44100, 48000, 96000, 192000};
    for (double fs : rates)
        for (int mode = 0; mode < 4; ++mode)
            for (int poles = 0; poles < 4; ++poles)
                for (int i = 0; i <= 32; ++i)
                    for (int j = 0; j <= 32; j += 4) {
                        // i and j sweep the program's frequency and Q words from 0 to 1 in steps
                        // of 1/32 and 1/8.
                        FilterProgram p = program(mode, poles, i / 32.0f, j / 32.0f);
                        const FilterSettings s = Derive(p, fs);
                        for (int k = 0; k < s.sectionCount; ++k)
                            ASSERT_TRUE(stable(s.sections[k]))
                                << fs << " " << mode << poles << " " << i << " " << j;
                    }
    // Modulated extremes, NaN and infinity included.
    const double inf = INFINITY, nan = NAN;
    for (double fs : rates)
        for (int mode = 0; mode < 4; ++mode)
            for (int poles = 0; poles < 4; ++poles) {
                const FilterSettings s = Derive(program(mode, poles), fs);
                // Zero, negative, tiny, huge, infinite and NaN requests must all still yield
                // sections inside the stability triangle.
                for (double f : {0.0, -5.0, 1e-9, 1e9, inf, nan})
                    for (double q : {0.0, -1.0, 1e-12, 1e12, inf, nan}) {
                        BiquadSection out[2];
                        filter::DesignModulated(s, f, q, out);
                        // Only the sections the design uses are checked; the count comes from the
                        // static settings.
                        for (int k = 0; k < s.sectionCount; ++k)
                            ASSERT_TRUE(stable(out[k])) << fs << " " << mode << poles << " " << f << " " << q;
                    }
            }
}

TEST(FilterDesign, ModulatedLowAndHighPassAreTheStaticDesignsAndTwoChannelsAtOnceAreEachOne) {
    for (double fs : {8000.0, 44100.0, 192000.0})
        for (int mode : {filter::kModeLowpass, filter::kModeHighpass})
            for (int poles = 0; poles < 4; ++poles) {
                const FilterSettings s = Derive(program(mode, poles, 0.6f, 0.5f, 0.7f), fs);
                const double cap = filter::FrequencyLimit(mode, fs);
                for (double f : {1.0, 50.0, 1000.0, cap})
                    for (double q : {1.0 / 64.0, 1.0 / std::sqrt(2.0), 64.0}) {
                        BiquadSection got[2], want[2];
                        filter::DesignModulated(s, f, q, got);
                        // For low and high pass the modulated path must match the static design at
                        // the settings' wet gain, from 1 Hz up to the cap and from Q 1/64 to 64.
                        filter::DesignSections(mode, poles, f, q, s.wetGain, fs, want);
                        EXPECT_TRUE(sameSections(got, want, 1e-9))
                            << "fs " << fs << " mode " << mode << " poles " << poles << " f " << f << " q "
                            << q;
                        // Beside another design in the other lane, to the bit.
                        const DoublePair fp = {f, 0.5 * cap}, qp = {q, 2.0};
                        BiquadSectionPair pair[1][2];
                        // The two-lane routine designs lane 0 at (f, q) and lane 1 at (half the
                        // cap, 2.0) in one call; LaneOf pulls each lane back out.
                        filter::DesignLowHighModulated(s, &fp, &qp, 1, pair);
                        BiquadSection other[2];
                        filter::DesignModulated(s, 0.5 * cap, 2.0, other);
                        for (int k = 0; k < 2; ++k) {
                            const BiquadSection lanes[2] = {LaneOf(pair[0][k], 0), LaneOf(pair[0][k], 1)};
                            // A bytewise comparison requires the two-lane arithmetic to reproduce
                            // the single design to the bit, not just within a tolerance.
                            EXPECT_EQ(std::memcmp(&lanes[0], &got[k], sizeof got[k]), 0)
                                << fs << mode << poles << f << q;
                            EXPECT_EQ(std::memcmp(&lanes[1], &other[k], sizeof got[k]), 0)
                                << fs << mode << poles;
                        }
                    }
            }
}

TEST(FilterDerive, GainsCapsAndTimes) {
    // High Cut (8 kHz LP) streamed at 11,025 Hz: the cap of this rate applies whatever rate the
    // word was set under.
    const FilterSettings high = Derive(program(0, 3, 0.964093685f), 11025.0);
    // The program asks for 8 kHz, but the derived frequency is clipped to 0.45454544 of 11025,
    // about 5011 Hz.
    EXPECT_NEAR(high.frequencyHz, 11025.0 * 0.45454544, 1e-3);
    const FilterSettings band = Derive(program(2, 3, 1.0f, 0.0f), 22050.0);
    // The top frequency word gives f = 0.4 fs = 8820 Hz and n = fs/2.1 = 10500; with the Q word at
    // 0, Q = 8820·10500/(10500² − 8820²) ≈ 2.853.
    const double f = 22050.0 * static_cast<double>(0.4f), n = 22050.0 / 2.1;
    EXPECT_NEAR(band.frequencyHz, f, 1e-9);
    EXPECT_NEAR(band.q, f * n / (n * n - f * f), 1e-9);
    EXPECT_NEAR(band.q, 2.85, 0.005);
    FilterProgram p = program(0, 1, 0.5f, 0.5f, 0.25f);
    p.gain = 0.6f;
    p.lfoFrequency = 0.5f;
    p.lfoPhase = 0.5f;
    p.trackSlope = 0.444444448f;
    const FilterSettings s = Derive(p, 44100.0);
    // g is +3 dB, about 1.4125; with mix 0.25 the wet path gets 0.25 g and the dry path 0.75 g.
    const double g = std::pow(10.0, 3.0 / 20.0);
    EXPECT_NEAR(s.wetGain, 0.25 * g, 1e-6);
    EXPECT_NEAR(s.dryGain, 0.75 * g, 1e-6);
    // A period of 22050 samples is 2 Hz at 44.1 kHz, and the phase word 0.5 becomes a
    // quarter-period offset of 5512.5 samples.
    EXPECT_NEAR(s.lfoPeriod, 22050.0, 1e-9);
    EXPECT_NEAR(s.lfoPhaseOffset, 22050.0 / 4.0, 1e-6);
    // The tracking follower is a one-pole smoother with coefficient exp(−2200/(44100·50)) ≈ 0.999.
    EXPECT_NEAR(s.trackCoefficient, std::exp(-2200.0 / (44100.0 * 50.0)), 1e-9);
    // Setting LFO rate and phase alone does not turn modulation on.
    EXPECT_FALSE(s.modulationActive);
}

TEST(FilterLfo, ShapesAroundTheHalfPeriod) {
    // above is the next double after the half period, pinning which side of H each shape's edge
    // falls on.
    const double P = 1000.0, H = 500.0, above = std::nextafter(H, 1e9);
    struct Case {
        int shape;
        double ph, value;
    };
    // Shape 0 stays −1 through H and is +1 just past it; shape 1 rises from −1 through 0 at H;
    // shape 2 goes −1, 0, 1, 0; shape 3 goes 0, 1, −1 at 0, P/4 and 3P/4.
    const Case cases[] = {
        {0, 0.0, -1.0},  {0, H, -1.0},    {0, above, 1.0}, {0, 999.0, 1.0},  {1, 0.0, -1.0},
        {1, H, 0.0},     {1, 750.0, 0.5}, {2, 0.0, -1.0},  {2, 250.0, 0.0},  {2, H, 1.0},
        {2, 750.0, 0.0}, {3, 0.0, 0.0},   {3, 250.0, 1.0}, {3, 750.0, -1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(filter::LfoValue(c.shape, c.ph, P, H), c.value, 1e-9) << c.shape << " at " << c.ph;
}

// ---- processing ----------------------------------------------------------------------------------

TEST(FilterProcess, ImpulseResponseIsTheCascadePlusTheDryPath) {
    struct Case {
        int mode, poles;
        float mix;
    };
    const Case cases[] = {{0, 3, 0.0f}, {0, 1, 0.5f}, {1, 2, 1.0f}, {2, 3, 0.5f}, {3, 0, 1.0f}, {1, 0, 0.5f}};
    for (const Case& c : cases) {
        const FilterProgram p = program(c.mode, c.poles, 0.6f, 0.5f, c.mix);
        const FilterSettings s = Derive(p, 48000.0);
        Stream st(p, 48000.0, 1, 1);
        std::vector<float> x(512, 0.0f);
        x[0] = 1.0f;
        // A unit impulse run in blocks of 64, so the comparison crosses block edges.
        const std::vector<float> y = st.run(x, 64);
        // Naive direct form I in double.
        double h[2][4] = {};
        for (size_t n = 0; n < x.size(); ++n) {
            double u = x[n];
            for (int k = 0; k < s.sectionCount; ++k) {
                const BiquadSection& b = s.sections[k];
                const double v = b.b0 * u + b.b1 * h[k][0] + b.b2 * h[k][1] + b.a1 * h[k][2] + b.a2 * h[k][3];
                h[k][1] = h[k][0];
                h[k][0] = u;
                h[k][3] = h[k][2];
                // Outputs below 1e-12 are flushed to zero, matching the processor; the flush test
                // below requires this.
                h[k][2] = std::fabs(v) < 1e-12 ? 0.0 : v;
                u = h[k][2];
            }
            // Gain 0 dB: the dry path is (1 - Mix) x.
            EXPECT_NEAR(y[n], u + (1.0 - c.mix) * x[n], 1e-6)
                << c.mode << c.poles << " mix " << c.mix << " at " << n;
        }
    }
}

TEST(FilterProcess, MonoInputFeedsBothChannelsAndAWidenedChannelContinuesChannelZero) {
    const FilterProgram p = wah();
    const std::vector<float> x = noise(8000, 7, 0.5f);
    Stream both(p, 44100.0, 1, 2);
    both.dsp.configure([&] {
        FilterSettings s = Derive(p, 44100.0);
        s.lfoPhaseOffset = 0.0; // the channels differ by the LFO's offset alone
        return s;
    }());
    const std::vector<float> y = both.run(x, 441);
    for (int i = 0; i < 8000; ++i)
        ASSERT_EQ(y[2 * i], y[2 * i + 1]) << i;

    // Widened mid-stream: the new channel equals channel 0 from then on (static program).
    const FilterProgram q = program(0, 3, 0.6f, 0.6f, 0.7f);
    Stream mono(q, 44100.0, 1, 1);
    std::vector<float> first(3000);
    mono.dsp.process(x.data(), first.data(), 3000);
    // Widening mid-stream: the new channel must equal channel 0 bit for bit from frame 3000 on.
    mono.dsp.setOutChannels(2);
    std::vector<float> rest(2 * 5000);
    mono.dsp.process(x.data() + 3000, rest.data(), 5000);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(rest[2 * i], rest[2 * i + 1]) << i;
}

TEST(FilterProcess, LfoPeriodAndTheSecondChannelsQuarterPeriodLead) {
    // 2 Hz at 48 kHz: a period of 24,000 frames; 90 degrees put channel 1 6,000 frames ahead.
    Stream st(lfoProgram(filter::kShapeSine, 0.5f), 48000.0, 1, 2);
    auto advance = [&](int frames) {
        std::vector<float> in(frames, 0.0f);
        std::vector<float> o(2 * frames);
        st.dsp.process(in.data(), o.data(), frames);
    };
    advance(1003); // an update just ran (frames 3, 7, ..., 1003 - 1 counted from 0)
    // The sections are copied because the processor's sections change as the LFO advances.
    BiquadSection ch1[2] = {st.dsp.channelSections(1)[0], st.dsp.channelSections(1)[1]};
    BiquadSection ch0[2] = {st.dsp.channelSections(0)[0], st.dsp.channelSections(0)[1]};
    EXPECT_FALSE(sameSections(ch0, ch1, 1e-9));
    // 6000 frames is a quarter of the 24,000-frame period, so channel 0 now reaches the phase
    // channel 1 held earlier.
    advance(6000);
    EXPECT_TRUE(sameSections(st.dsp.channelSections(0), ch1, 1e-9));
    // A whole period after the first snapshot, channel 0 is back at its own earlier sections.
    advance(24000 - 6000);
    EXPECT_TRUE(sameSections(st.dsp.channelSections(0), ch0, 1e-9));
}

TEST(FilterProcess, AutoWahSettlesNearSixHundredFiftyHertz) {
    // Auto Wah: LP 2 pol at 300 Hz, Q 2, tracking +40 % on the frequency. A steady input of mean
    // square 0.01 settles the envelope at 1.4 * 0.01 and the factor at 4^(0.014 * 40).
    FilterProgram p = program(0, 1, 0.435755581f, 0.5f, 0.899999976f);
    p.gain = 0.600000024f;
    p.trackAmount = 0.699999988f;
    p.trackDest = 1;
    Stream st(p, 44100.0, 1, 1);
    // Three seconds of a constant 0.1 give a mean square of 0.01 and let the envelope settle.
    std::vector<float> x(44100 * 3, 0.1f);
    st.run(x);
    const FilterSettings s = Derive(p, 44100.0);
    // 20·500^0.4358 is about 300 Hz; the factor 4^(1.4·0.01·40) = 4^0.56 ≈ 2.17 gives about 651
    // Hz, where the tracking amount word 0.7 becomes +40 through (0.7 − 0.5)·200.
    const double f = 20.0 * std::pow(500.0, static_cast<double>(0.435755581f)) *
                     std::pow(4.0, 1.4 * 0.01 * (0.699999988 - 0.5) * 200.0);
    EXPECT_NEAR(f, 650.0, 5.0);
    BiquadSection want[2];
    filter::DesignSections(0, 1, f, 2.0, s.wetGain, 44100.0, want);
    // The settled channel must carry the design at that frequency with Q 2, within 1e-6.
    EXPECT_TRUE(sameSections(st.dsp.channelSections(0), want, 1e-6));
}

TEST(FilterProcess, SectionOutputsBelowTheFlushAreZeroTheDryPathIsNot) {
    Stream st(program(0, 0, 0.629488289f, 0.125f, 0.5f), 44100.0, 1, 1);
    std::vector<float> x(64, 0.0f);
    // An input of 5e-13 makes the section output fall below the 1e-12 flush, so the wet part is
    // zero from the first sample.
    x[0] = 5e-13f;
    const std::vector<float> y = st.run(x);
    // y[0] is exactly the dry half of the input at mix 0.5; every later sample is zero, since the
    // flushed state holds nothing.
    EXPECT_EQ(y[0], static_cast<float>(0.5 * static_cast<double>(x[0])));
    for (size_t i = 1; i < y.size(); ++i)
        EXPECT_EQ(y[i], 0.0f) << i;
}

TEST(FilterProcess, BlockSizesDoNotChangeTheOutput) {
    const std::vector<float> x = noise(2 * 12000, 7, 0.8f);
    Stream whole(wah(), 44100.0, 2, 2);
    const std::vector<float> ref = whole.run(x, 12000);
    for (int block : {1, 7, 64, 441, 4096}) {
        Stream st(wah(), 44100.0, 2, 2);
        const std::vector<float> y = st.run(x, block);
        // The output must be bit-identical for every block size from 1 to 4096, so neither updates
        // nor state depend on where blocks split.
        ASSERT_EQ(y, ref) << "block " << block;
    }
}

TEST(FilterProcess, RunawaySettingsStayFiniteAndBounded) {
    struct Case {
        const char* name;
        FilterProgram program;
        double fs;
        float amplitude;
    };
    FilterProgram highCut = program(0, 3, 0.964093685f); // 8 kHz
    FilterProgram trackQ = program(0, 1, 0.6f, 0.5f);
    trackQ.trackDest = 2;
    trackQ.trackAmount = 1.0f; // +100 %
    FilterProgram trackDown = program(2, 3, 0.6f, 0.5f);
    trackDown.trackDest = 1;
    trackDown.trackAmount = 0.0f; // -100 %
    FilterProgram lfoQ = program(3, 1, 0.9f, 1.0f);
    lfoQ.lfoDest = 2;
    lfoQ.lfoShape = 1;
    lfoQ.lfoAmount = 1.0f;
    const Case cases[] = {
        {"High Cut at 11,025 Hz", highCut, 11025.0, 1.0f},
        {"tracking Q +100 % loud", trackQ, 44100.0, 1.0f},
        {"tracking frequency -100 % loud", trackDown, 44100.0, 1.0f},
        {"LFO on Q, saw, 100 %", lfoQ, 8000.0, 1.0f},
    };
    for (const Case& c : cases) {
        // Full-scale noise on one input feeding two channels, processed in blocks of 441 frames.
        Stream st(c.program, c.fs, 1, 2);
        const std::vector<float> y = st.run(noise(20000, 7, c.amplitude), 441);
        float peak = 0.0f;
        for (float v : y) {
            ASSERT_TRUE(std::isfinite(v)) << c.name;
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_LT(peak, 1000.0f) << c.name;
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 2; ++k)
                EXPECT_TRUE(stable(st.dsp.channelSections(ch)[k])) << c.name;
    }
}

TEST(FilterProcess, LfoPhaseWrapsIntoTheNewPeriodAndANonFiniteSampleDoesNotStay) {
    // At 0.2 Hz the phase runs to 200,000 samples; at 20 Hz the period is 2,205.
    const FilterProgram slow = lfoProgram(filter::kShapeSaw, 0.0f);
    Stream st(slow, 44100.0, 1, 1);
    // At 0.2 Hz, 200,000 samples leave the phase far beyond the 2,205-sample period of 20 Hz.
    st.run(std::vector<float>(200000, 0.0f));
    EXPECT_GT(st.dsp.lfoPhase(), 2205.0);
    st.dsp.configure(Derive(lfoProgram(filter::kShapeSaw, 1.0f), 44100.0));
    st.run(std::vector<float>(4, 0.0f));
    // After the switch to 20 Hz the phase must lie in [0, 2205) within four frames, not run on
    // past the new period.
    EXPECT_GE(st.dsp.lfoPhase(), 0.0);
    EXPECT_LT(st.dsp.lfoPhase(), 2205.0);
    // The stream restarted: the phase runs on.
    const double phase = st.dsp.lfoPhase();
    // Preparing again must leave the LFO phase where it was.
    st.dsp.prepare(44100.0, 1, 1);
    EXPECT_EQ(st.dsp.lfoPhase(), phase);

    Stream n(program(0, 3, 0.6f, 0.5f), 44100.0, 1, 1);
    std::vector<float> bad(64, 0.1f);
    // A NaN at sample 10 must not linger in the state: the whole next block must be finite.
    bad[10] = NAN;
    n.run(bad, 64);
    const std::vector<float> y = n.run(std::vector<float>(64, 0.1f), 64);
    for (float v : y)
        ASSERT_TRUE(std::isfinite(v));
}

} // namespace
