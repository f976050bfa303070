// The distortion's derive step and waveshaper against a geometric model of its curve built here
// from what the curve is meant to look like (two lines, flat clip levels, the gains before and
// after), not from the slope formulas; block partitioning and channel layouts. Win32-free.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "distortion_dsp.h"
#include "distortion_model.h"
#include "peak_scan.h"
#include "signals.h"

using distortion_test::Model;

namespace {

using testkit::Draw;
using testkit::noise;

DistortionProgram program(float gain, float dist, float zero, float asym, float volume = 0.5f) {
    return DistortionProgram{gain, dist, zero, asym, 0.4247425f, 0.5f, volume};
}

// Inputs: a ramp of c over -3..3, zero and its float neighbours, both breakpoints (as inputs) and
// their float neighbours.
std::vector<float> probes(const Model& m) {
    std::vector<float> x;
    for (int i = 0; i <= 600; ++i)
        x.push_back(static_cast<float>((-3.0 + 0.01 * i) / m.gi));
    const float inf = std::numeric_limits<float>::infinity();
    for (double c : {0.0, m.xn, m.xp}) {
        const float at = static_cast<float>(c / m.gi);
        x.push_back(at);
        x.push_back(std::nextafter(at, inf));
        x.push_back(std::nextafter(at, -inf));
    }
    return x;
}

std::vector<float> run(const DistortionProgram& p, const std::vector<float>& in, int inChannels,
                       int outChannels, int block = 4096) {
    DistortionDsp dsp;
    EXPECT_TRUE(dsp.prepare(44100.0, inChannels, outChannels));
    dsp.configure(Derive(p, 44100.0));
    const int frames = static_cast<int>(in.size()) / inChannels;
    std::vector<float> out(static_cast<size_t>(frames) * outChannels, -99.0f);
    for (int done = 0; done < frames; done += block) {
        const int n = frames - done < block ? frames - done : block;
        dsp.process(in.data() + done * inChannels, out.data() + done * outChannels, n);
    }
    return out;
}

// Programs across the curve's shapes: both sides, an empty side, the steepest lines, the gains.
struct CurveCase {
    const char* name;
    DistortionProgram p;
};
const CurveCase kCurveCases[] = {
    {"(Default)", program(0.5f, 0.5f, 0.4f, 0.5f)},
    {"identity", program(0.5f, 0.0f, 0.0f, 0.5f)},
    {"A 1", program(0.5f, 0.5f, 0.4f, 1.0f)},
    {"A 0", program(0.5f, 0.5f, 0.4f, 0.0f)},
    {"D 1", program(0.5f, 1.0f, 0.7f, 0.3f)},
    {"Gain +15 dB, Volume -15 dB", program(1.0f, 0.25f, 0.4f, 0.6f, 0.0f)},
    {"Gain -15 dB, Volume +15 dB", program(0.0f, 0.75f, 1.0f, 0.2f, 1.0f)},
    {"Drums", {0.5f, 0.6666667f, 0.3169925f, 0.3f, 0.3692803f, 0.400515f, 0.5333333f}},
    {"odd gains", program(0.537f, 0.31f, 0.77f, 0.43f, 0.61f)},
};

} // namespace

TEST(DistortionDsp, CurveMatchesTheGeometricModel) {
    for (const CurveCase& c : kCurveCases) {
        const Model m(c.p);
        const std::vector<float> in = probes(m);
        const std::vector<float> out = run(c.p, in, 1, 1);
        for (size_t i = 0; i < in.size(); ++i) {
            const double expected = m.out(in[i]);
            EXPECT_NEAR(out[i], expected, 1e-5 * (1.0 + std::fabs(expected)))
                << "case " << c.name << ", x = " << in[i] << " (c = " << in[i] * m.gi << ")";
        }
    }
}

TEST(DistortionDsp, NamedPointsOfTheCurve) {
    // Values the curve must have by its construction, compared as 32-bit floats.
    struct Case {
        const char* name;
        DistortionProgram p;
        float x;
        double expected;
    } cases[] = {
        {"(Default): silence", program(0.5f, 0.5f, 0.4f, 0.5f), 0.0f, -0.04},
        {"(Default): just below zero", program(0.5f, 0.5f, 0.4f, 0.5f), -1e-30f, 0.04},
        {"(Default): positive clip", program(0.5f, 0.5f, 0.4f, 0.5f), 0.525f, 1.0},
        {"(Default): negative clip", program(0.5f, 0.5f, 0.4f, 0.5f), -0.6f, -1.0},
        {"(Default): full scale", program(0.5f, 0.5f, 0.4f, 0.5f), 1.0f, 1.0},
        {"identity: 0.3", program(0.5f, 0.0f, 0.0f, 0.5f), 0.3f, 0.3},
        {"identity: -0.999", program(0.5f, 0.0f, 0.0f, 0.5f), -0.999f, -0.999},
        {"identity: clips above 1", program(0.5f, 0.0f, 0.0f, 0.5f), 2.5f, 1.0},
        {"A 1: negative side flat at 0", program(0.5f, 0.5f, 0.4f, 1.0f), -0.5f, 0.0},
        {"A 1: positive clip at 2", program(0.5f, 0.5f, 0.4f, 1.0f), 1.5f, 2.0},
        {"A 0: zero itself", program(0.5f, 0.5f, 0.4f, 0.0f), 0.0f, 0.0},
        {"A 0: positive side flat at 0", program(0.5f, 0.5f, 0.4f, 0.0f), 0.7f, 0.0},
        {"A 0: negative clip at -2", program(0.5f, 0.5f, 0.4f, 0.0f), -1.5f, -2.0},
        // The block routine reads NaN and infinities as silence, as the filter would hand them.
        {"NaN: read as 0", program(0.5f, 0.5f, 0.4f, 0.5f), std::nanf(""), -0.04},
        {"infinity: read as 0", program(0.5f, 0.5f, 0.4f, 0.5f), -std::numeric_limits<float>::infinity(),
         -0.04},
    };
    for (const Case& c : cases) {
        const std::vector<float> out = run(c.p, {c.x}, 1, 1);
        EXPECT_NEAR(out[0], c.expected, 1e-6) << "case " << c.name;
        EXPECT_TRUE(std::isfinite(out[0])) << "case " << c.name;
    }
}

TEST(DistortionDsp, EmptyRangesHaveSlopeZero) {
    // A = 1 leaves no negative range, A = 0 no positive one: their slopes are 0, never the
    // quotient by a zero width (an infinity, or NaN with Z = 0).
    struct Case {
        const char* name;
        DistortionProgram p;
        double sn, sp;
    } cases[] = {
        {"A 1, Z 0", program(0.5f, 0.5f, 0.0f, 1.0f), 0.0, 1.0 / 0.525},
        {"A 1, Z 0.4", program(0.5f, 0.5f, 0.4f, 1.0f), 0.0, (0.04 + 2.0) / (2.0 * 0.525)},
        {"A 0, Z 0", program(0.5f, 0.5f, 0.0f, 0.0f), 1.0 / 0.525, 0.0},
        {"A 0, Z 1", program(0.5f, 0.0f, 1.0f, 0.0f), (2.0 + 0.1) / 2.0, 0.0},
    };
    for (const Case& c : cases) {
        const DistortionSettings s = Derive(c.p, 44100.0);
        EXPECT_NEAR(s.sn, c.sn, 1e-6) << "case " << c.name;
        EXPECT_NEAR(s.sp, c.sp, 1e-6) << "case " << c.name;
        EXPECT_EQ(s.tn, 0.0) << "case " << c.name;
        EXPECT_EQ(s.tp, 0.0) << "case " << c.name;
        EXPECT_EQ(s.xn1, s.xn2) << "case " << c.name;
        EXPECT_EQ(s.xp1, s.xp2) << "case " << c.name;
    }
}

TEST(DistortionDsp, ClipbackAndSoftclipLeaveTheOutputAlone) {
    const std::vector<float> in = noise(2 * 2000, 7, 1.5, Draw::Double);
    DistortionProgram base = {0.6f, 0.7f, 0.3f, 0.35f, 0.4247425f, 0.5f, 0.45f};
    const std::vector<float> reference = run(base, in, 2, 2);
    for (float clipback : {0.0f, 1.0f})
        for (float softclip : {0.0f, 1.0f}) {
            DistortionProgram p = base;
            p.clipback = clipback;
            p.softclip = softclip;
            const std::vector<float> out = run(p, in, 2, 2);
            EXPECT_EQ(std::memcmp(out.data(), reference.data(), out.size() * sizeof(float)), 0)
                << "case clipback " << clipback << ", softclip " << softclip;
        }
}

TEST(DistortionDsp, BlockSizesAndChannelLayouts) {
    const DistortionProgram p = program(0.55f, 0.5f, 0.4f, 0.6f, 0.52f);
    const Model m(p);
    const std::vector<float> stereo = noise(2 * 5000, 3, 1.2, Draw::Double);
    const std::vector<float> mono = noise(5000, 4, 1.2, Draw::Double);
    // The same input in any partition: the same output, bit for bit.
    const std::vector<float> whole = run(p, stereo, 2, 2, 5000);
    for (int block : {1, 7, 64, 441, 4096}) {
        const std::vector<float> out = run(p, stereo, 2, 2, block);
        EXPECT_EQ(std::memcmp(out.data(), whole.data(), out.size() * sizeof(float)), 0)
            << "case block " << block;
    }
    // Every layout: output channel c shapes input channel min(c, inChannels - 1).
    struct Layout {
        int in, out;
        const std::vector<float>* input;
    } layouts[] = {{1, 1, &mono}, {2, 2, &stereo}, {1, 2, &mono}, {2, 1, &stereo}};
    for (const Layout& l : layouts) {
        const std::vector<float> out = run(p, *l.input, l.in, l.out, 441);
        const int frames = static_cast<int>(l.input->size()) / l.in;
        for (int k = 0; k < frames; ++k)
            for (int c = 0; c < l.out; ++c) {
                const float x = (*l.input)[k * l.in + (c < l.in ? c : l.in - 1)];
                ASSERT_NEAR(out[k * l.out + c], m.out(x), 1e-5)
                    << "case " << l.in << " in, " << l.out << " out, frame " << k << " channel " << c;
            }
    }
    // In place, as the filter may hand the same buffer each way.
    std::vector<float> inPlace = stereo;
    DistortionDsp dsp;
    ASSERT_TRUE(dsp.prepare(44100.0, 2, 2));
    dsp.configure(Derive(p, 44100.0));
    dsp.process(inPlace.data(), inPlace.data(), 5000);
    EXPECT_EQ(std::memcmp(inPlace.data(), whole.data(), whole.size() * sizeof(float)), 0);
    // No tail.
    dsp.armTail();
    EXPECT_EQ(dsp.tailLeft(), 0);
    EXPECT_EQ(dsp.takeTail(4096), 0);
}

TEST(DistortionDsp, TransitionRangesWhenACurveHasThem) {
    // The derive step leaves both transition ranges empty; a curve given them directly takes each
    // of the six ranges by its own comparisons: here lines from the inner breakpoints, clipped flat
    // beyond the outer ones.
    DistortionSettings s = Derive(program(0.5f, 0.5f, 0.4f, 0.5f), 44100.0);
    s.xp2 = 0.8;
    s.yp2 = s.yp1 + (s.xp2 - s.xp1) * 0.25;
    s.tp = 0.25;
    s.xn2 = -0.9;
    s.yn2 = -1.2;
    s.tn = (s.yn1 - s.yn2) / (s.xn1 - s.xn2);
    s.outputGain = 0.5;
    auto expected = [&](double c) {
        double e;
        if (c >= 0 && c < s.xp1)
            e = s.y0 + c * s.sp;
        else if (c >= s.xp1 && c < s.xp2)
            e = s.yp1 + (c - s.xp1) * s.tp;
        else if (c >= s.xp2)
            e = s.yp2;
        else if (c < 0 && c > s.xn1)
            e = s.yn1 + (c - s.xn1) * s.sn;
        else if (c <= s.xn1 && c > s.xn2)
            e = s.yn2 + (c - s.xn2) * s.tn;
        else
            e = s.yn2;
        return static_cast<float>(e * s.outputGain);
    };
    DistortionDsp dsp;
    ASSERT_TRUE(dsp.prepare(44100.0, 1, 1));
    dsp.configure(s);
    std::vector<float> in;
    for (int i = 0; i <= 240; ++i)
        in.push_back(static_cast<float>(-1.2 + 0.01 * i));
    for (double c : {s.xn2, s.xn1, s.xp1, s.xp2})
        in.push_back(static_cast<float>(c));
    std::vector<float> out(in.size());
    dsp.process(in.data(), out.data(), static_cast<int>(in.size()));
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_EQ(out[i], expected(in[i])) << "case x = " << in[i];
}

TEST(DistortionDsp, SinglePrecisionFormKeepsTheDoubleCurvesRanges) {
    // The block routine's float form against the curve evaluated in double as written (Shape<true>
    // on the derived settings): every sample takes the same range, the clip levels the same bits,
    // the lines within the rounding of a + b x in floats.
    const float inf = std::numeric_limits<float>::infinity();
    for (const CurveCase& c : kCurveCases) {
        const DistortionSettings s = Derive(c.p, 44100.0);
        const distortion::SingleCurve k = distortion::SingleCurveOf(s);
        // The streaming thread finds the thresholds with denormals flushed: the same curve.
        const unsigned int mxcsr = _mm_getcsr();
        _mm_setcsr(mxcsr | 0x8040); // flush to zero, denormals are zero
        const distortion::SingleCurve flushed = distortion::SingleCurveOf(s);
        _mm_setcsr(mxcsr);
        EXPECT_EQ(std::memcmp(&flushed, &k, sizeof k), 0) << "case " << c.name << ", denormals flushed";
        const Model m(c.p);
        std::vector<float> in = probes(m);
        const std::vector<float> more = noise(4000, 11, 3.0 / m.gi, Draw::Double);
        in.insert(in.end(), more.begin(), more.end());
        for (float t : {k.negativeBelow, k.positiveFrom, 0.0f, -0.0f})
            for (float step = t, i = 0; i < 4; ++i, step = std::nextafter(step, inf)) {
                in.push_back(step);
                in.push_back(std::nextafter(t, -inf));
            }
        in.insert(in.end(), {inf, -inf, std::nanf(""), 1e-38f, -1e-38f});
        for (float x : in) {
            const float got = distortion::ShapeSingle(k, x);
            const float want = distortion::Shape<true>(s, x);
            const double cIn = static_cast<double>(x) * s.inputGain;
            const std::string at = std::string("case ") + c.name + ", x = " + std::to_string(x);
            if (!(cIn < s.xp1 && cIn > s.xn1)) {
                // Clipped (NaN too): the same bits.
                EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << at << ": " << got << " vs " << want;
            } else {
                const bool positive = cIn >= 0.0;
                const double a = positive ? k.positiveA : k.negativeA,
                             b = positive ? k.positiveB : k.negativeB;
                // Two float roundings of a + b x and those of a and b themselves; and the double
                // evaluation's own, which loses a tiny x against the line's offset.
                const double bound =
                    4.0 * std::numeric_limits<float>::epsilon() * (std::fabs(a) + std::fabs(b * x)) +
                    8.0 * std::numeric_limits<double>::epsilon() *
                        (std::fabs(s.yn1) + std::fabs(s.xn1 * s.sn) + 1.0) * s.outputGain;
                EXPECT_NEAR(got, want, bound) << at;
            }
        }
    }
}

TEST(DistortionDsp, EveryBuildShapesTheSameBitsAndMeasuresThePeaks) {
    // Every build against the one-sample form, and the peaks measured on the way against a scan of
    // the block's input and output, over every channel layout and block lengths that end on
    // partial steps.
    const DistortionProgram p = program(0.55f, 0.5f, 0.4f, 0.6f, 0.52f);
    std::vector<float> in = noise(2 * 1001, 5, 1.4, Draw::Double);
    in[17] = std::nanf("");
    in[18] = -0.0f;
    in[2001] = -std::numeric_limits<float>::infinity();
    in[2000] = std::numeric_limits<float>::infinity();
    in[3] = -std::nanf("");
    struct Layout {
        int in, out;
    } layouts[] = {{1, 1}, {2, 2}, {1, 2}, {2, 1}};
    for (const Layout& l : layouts) {
        for (int frames : {1001, 1000 / l.in, 7}) {
            DistortionDsp dsp;
            ASSERT_TRUE(dsp.prepare(44100.0, l.in, l.out));
            dsp.configure(Derive(p, 44100.0));
            const distortion::SingleCurve k = distortion::SingleCurveOf(dsp.settings());
            // NaN and infinities read as 0, in the output and the input's peaks alike.
            std::vector<float> finite(in);
            for (float& x : finite)
                x = std::isfinite(x) ? x : 0.0f;
            std::vector<float> want(static_cast<size_t>(frames) * l.out);
            for (int f = 0; f < frames; ++f)
                for (int c = 0; c < l.out; ++c)
                    want[f * l.out + c] =
                        distortion::ShapeSingle(k, finite[f * l.in + (c < l.in ? c : l.in - 1)]);
            BlockPeaks scanned{0.0f, 0.0f, 0.0f, 0.0f};
            ScanPeaks(finite.data(), frames, l.in, &scanned.inLeft, &scanned.inRight);
            ScanPeaks(want.data(), frames, l.out, &scanned.outLeft, &scanned.outRight);
            for (SimdLevel level : {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512}) {
                if (level > MachineSimdLevel()) continue; // no such processor
                dsp.limitSimd(level);
                const std::string name = std::string("case ") + SimdLevelName(level) + ", " +
                                         std::to_string(l.in) + " in, " + std::to_string(l.out) + " out, " +
                                         std::to_string(frames) + " frames";
                std::vector<float> out(want.size(), -99.0f), measured(want.size(), -99.0f);
                dsp.process(in.data(), out.data(), frames);
                BlockPeaks peaks{-1.0f, -1.0f, -1.0f, -1.0f};
                dsp.processMeasuring(in.data(), measured.data(), frames, &peaks);
                EXPECT_EQ(std::memcmp(out.data(), want.data(), out.size() * sizeof(float)), 0) << name;
                EXPECT_EQ(std::memcmp(measured.data(), want.data(), out.size() * sizeof(float)), 0) << name;
                EXPECT_EQ(std::memcmp(&peaks, &scanned, sizeof peaks), 0)
                    << name << ": " << peaks.inLeft << " " << peaks.inRight << " " << peaks.outLeft << " "
                    << peaks.outRight;
            }
        }
    }
}
