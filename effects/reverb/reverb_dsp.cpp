#include "reverb_dsp.h"

#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "vector_kernel.h"
#include "denormal.h"
#include "double_pair.h"
#include "schroeder_allpass.h"

namespace {

constexpr double kLineFlush = 1e-9;
constexpr double kSectionFlush = 1e-12;

// Four sections into the lanes of one.
void setLanes(ReverbDsp::SectionLanes& lanes, const BiquadSection (&s)[4]) {
    for (int k = 0; k < 4; ++k) {
        lanes.b0.v[k] = s[k].b0;
        lanes.b1.v[k] = s[k].b1;
        lanes.b2.v[k] = s[k].b2;
        lanes.a1.v[k] = s[k].a1;
        lanes.a2.v[k] = s[k].a2;
    }
}

} // namespace

bool ReverbDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    const reverb::LineLengths n = reverb::LinesFor(sampleRateHz > 0.0 ? sampleRateHz : 44100.0);
    bool ok = true;
    for (int c = 0; c < 2; ++c)
        ok = ok && m_early[c].allocate(n.early) && m_diffuser[c].allocate(n.diffuser) &&
             m_cross[c].allocate(n.crossFeed);
    for (DelayLine& line : m_comb)
        ok = ok && line.allocate(n.comb);
    if (!ok) {
        release();
        return false;
    }
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    limitSimd(m_widestSimd);
    reset();
    return true;
}

void ReverbDsp::limitSimd(SimdLevel widest) {
    m_widestSimd = widest;
    m_wide = UsableSimdLevel(widest) >= SimdLevel::Avx2;
}

void ReverbDsp::reset() {
    for (int c = 0; c < 2; ++c) {
        m_early[c].clear();
        m_diffuser[c].clear();
        m_cross[c].clear();
    }
    for (DelayLine& line : m_comb)
        line.clear();
    m_front = m_bass = HistoryLanes{};
    m_trebleY1 = m_trebleY2 = Lanes{};
    m_tail.arm(0);
}

void ReverbDsp::release() {
    for (int c = 0; c < 2; ++c) {
        m_early[c].release();
        m_diffuser[c].release();
        m_cross[c].release();
    }
    for (DelayLine& line : m_comb)
        line.release();
}

void ReverbDsp::configure(const ReverbSettings& settings) {
    m_settings = settings;
    // The lines were sized for the rate given to prepare; never read beyond them.
    for (auto& channel : m_settings.taps)
        for (ReverbSettings::Tap& tap : channel)
            if (tap.delay > m_early[0].length()) tap.delay = m_early[0].length();
    for (int& d : m_settings.combDelay)
        if (d > m_comb[0].length()) d = m_comb[0].length();
    const BiquadSection empty{};
    setLanes(m_frontSections, {m_settings.feed, m_settings.output, m_settings.output, empty});
    setLanes(m_bassSections, m_settings.bass);
    setLanes(m_trebleSections, m_settings.treble);
}

void ReverbDsp::setOutChannels(int outChannels) {
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2) {
        m_diffuser[1].copyFrom(m_diffuser[0]);
        for (Lanes* h : {&m_front.x1, &m_front.x2, &m_front.y1, &m_front.y2})
            h->v[2] = h->v[1];
        m_cross[0].clear();
        m_cross[1].clear();
    }
    m_outChannels = outChannels;
}

namespace {

// Position `ago` frames after `write` on a line of `length` (ago 0..length).
int wrapped(int write, int ago, int length) {
    const int r = write + ago;
    return r >= length ? r - length : r;
}

// Frames of one run at most: the early reflections of a run are held on the stack.
constexpr int kRunFrames = 256;

typedef float Float4 __attribute__((vector_size(16)));

// The input of the tail: silence.
const float kSilence[2 * kRunFrames] = {};

// One run of frames: its input and output, the positions of its lines and the settings it runs.
// Every line pointer is the position of the run's first frame; frame i of the run lies i below.
struct Run {
    const float* in;
    int inStep; // floats from one input frame to the next
    int second; // offset of the input channel the right side reads
    float* out;
    int frames;
    const float* tap[2][reverb::kTapsPerChannel];
    double tapGain[2][reverb::kTapsPerChannel];
    float* earlyOut[2];
    const float* combRead[reverb::kCombs];
    float* combOut[reverb::kCombs];
    float* diffuser[2];
    float* crossWrite[2];
    const float* crossRead[2];
    double dry;
    AllpassCoefficients diffuserK;
    double (*early)[kRunFrames]; // the run's early reflections per side
    // The combs' delayed samples of the run, then their new ones, one frame of four a row.
    Float4* combFrames;
};

// The sections of the run and their histories, carried from run to run.
struct Sections {
    const ReverbDsp::SectionLanes& front;
    const ReverbDsp::SectionLanes& bass;
    const ReverbDsp::SectionLanes& treble;
    ReverbDsp::HistoryLanes& frontHistory;
    ReverbDsp::HistoryLanes& bassHistory;
    ReverbDsp::Lanes& trebleY1;
    ReverbDsp::Lanes& trebleY2;
};

} // namespace

void ReverbDsp::process(const float* in, float* out, int frames) {
    if (m_outChannels == 2)
        run<true>(in, out, frames);
    else
        run<false>(in, out, frames);
}

// GCC and Clang vector extensions: the kernel below is written once over four doubles and compiled
// for two widths, as two pairs for the x86-64 baseline (SSE2) and as one register for AVX2, with
// the same operations lane by lane, so which of them runs does not change the output.
#define REVERB_INLINE inline __attribute__((always_inline))

namespace {

typedef float Float2 __attribute__((vector_size(8)));
using V2 = DoublePair;

// Four doubles as two pairs (the baseline width).
struct Pairs {
    V2 lo, hi;
};
REVERB_INLINE Pairs operator+(Pairs a, Pairs b) {
    return {a.lo + b.lo, a.hi + b.hi};
}
REVERB_INLINE Pairs operator*(Pairs a, Pairs b) {
    return {a.lo * b.lo, a.hi * b.hi};
}
REVERB_INLINE Pairs operator*(double a, Pairs b) {
    return {a * b.lo, a * b.hi};
}
REVERB_INLINE Pairs& operator+=(Pairs& a, Pairs b) {
    return a = a + b;
}
REVERB_INLINE double lane(Pairs v, int k) {
    return k < 2 ? v.lo[k] : v.hi[k - 2];
}
REVERB_INLINE Pairs flush(Pairs v, double threshold) {
    return {FlushBelow(v.lo, threshold), FlushBelow(v.hi, threshold)};
}
REVERB_INLINE Pairs widen(Pairs, Float4 f) {
    return {__builtin_convertvector(Float2{f[0], f[1]}, V2), __builtin_convertvector(Float2{f[2], f[3]}, V2)};
}
REVERB_INLINE Float4 narrow(Pairs v) {
    const Float2 lo = __builtin_convertvector(v.lo, Float2), hi = __builtin_convertvector(v.hi, Float2);
    return Float4{lo[0], lo[1], hi[0], hi[1]};
}
REVERB_INLINE Pairs reversed(Pairs v) {
    return {__builtin_shufflevector(v.hi, v.hi, 1, 0), __builtin_shufflevector(v.lo, v.lo, 1, 0)};
}
REVERB_INLINE void load(Pairs& v, const double* p) {
    memcpy(&v.lo, p, sizeof v.lo);
    memcpy(&v.hi, p + 2, sizeof v.hi);
}
REVERB_INLINE void store(double* p, Pairs v) {
    memcpy(p, &v.lo, sizeof v.lo);
    memcpy(p + 2, &v.hi, sizeof v.hi);
}
REVERB_INLINE Pairs broadcast(Pairs, double x) {
    return {V2{x, x}, V2{x, x}};
}
REVERB_INLINE Pairs quad(Pairs, double a, double b, double c, double d) {
    return {V2{a, b}, V2{c, d}};
}

#if defined(__x86_64__) || defined(__i386__)
#define REVERB_WIDE 1
// Four doubles in one register (AVX).
typedef double Double4 __attribute__((vector_size(32)));
typedef long long Mask4 __attribute__((vector_size(32)));
REVERB_INLINE double lane(Double4 v, int k) {
    return v[k];
}
REVERB_INLINE Double4 flush(Double4 v, double threshold) {
    const Mask4 bits = reinterpret_cast<Mask4>(v);
    const Mask4 magnitude = bits & 0x7fffffffffffffffLL;
    const Mask4 small = reinterpret_cast<Double4>(magnitude) < threshold;
    return reinterpret_cast<Double4>(bits & ~small);
}
REVERB_INLINE Double4 widen(Double4, Float4 f) {
#if defined(__clang__)
    return __builtin_convertvector(f, Double4);
#else
    // GCC takes the conversion apart into halves; the instruction itself, expanded in the AVX2
    // entry points the kernel is inlined into.
    return __builtin_ia32_cvtps2pd256(f);
#endif
}
REVERB_INLINE Float4 narrow(Double4 v) {
    return __builtin_convertvector(v, Float4);
}
REVERB_INLINE Double4 reversed(Double4 v) {
    return __builtin_shufflevector(v, v, 3, 2, 1, 0);
}
REVERB_INLINE void load(Double4& v, const double* p) {
    memcpy(&v, p, sizeof v);
}
REVERB_INLINE void store(double* p, Double4 v) {
    memcpy(p, &v, sizeof v);
}
REVERB_INLINE Double4 broadcast(Double4, double x) {
    return Double4{x, x, x, x};
}
REVERB_INLINE Double4 quad(Double4, double a, double b, double c, double d) {
    return Double4{a, b, c, d};
}
#endif

REVERB_INLINE Float4 loadFloats(const float* p) {
    Float4 f;
    memcpy(&f, p, sizeof f);
    return f;
}
REVERB_INLINE void storeFloats(float* p, Float4 f) {
    memcpy(p, &f, sizeof f);
}
REVERB_INLINE Float4 reversed(Float4 f) {
    return __builtin_shufflevector(f, f, 3, 2, 1, 0);
}

template <class V> struct Section4 { V b0, b1, b2, a1, a2; };

template <class V> REVERB_INLINE Section4<V> load(const ReverbDsp::SectionLanes& s) {
    Section4<V> q;
    load(q.b0, s.b0.v);
    load(q.b1, s.b1.v);
    load(q.b2, s.b2.v);
    load(q.a1, s.a1.v);
    load(q.a2, s.a2.v);
    return q;
}

// One sample through four sections, lane by lane, as ProcessBiquadPair: the terms of the frames
// before and the new input first, a1 y1 last; the output below the section flush is exact zero.
template <class V> REVERB_INLINE V section(const Section4<V>& s, V x, V x1, V x2, V y1, V y2) {
    return flush((s.b1 * x1 + s.b2 * x2 + s.a2 * y2 + s.b0 * x) + s.a1 * y1, kSectionFlush);
}

// The front sections (feed, left and right output filter, an empty lane). A mono output uses the
// first two lanes alone: the baseline width leaves the other pair as it is (the right output
// filter starts from the left one's state when the output is widened).
template <bool Stereo, class V>
REVERB_INLINE V frontSection(const Section4<V>& s, V x, V x1, V x2, V y1, V y2) {
    return section(s, x, x1, x2, y1, y2);
}
template <>
REVERB_INLINE Pairs frontSection<false, Pairs>(const Section4<Pairs>& s, Pairs x, Pairs x1, Pairs x2,
                                               Pairs y1, Pairs y2) {
    const V2 lo = (s.b1.lo * x1.lo + s.b2.lo * x2.lo + s.a2.lo * y2.lo + s.b0.lo * x.lo) + s.a1.lo * y1.lo;
    return {FlushBelow(lo, kSectionFlush), y1.hi};
}

// Frames i + 3, i + 2, i + 1, i of a line that runs downwards, `frameI` at frame i.
REVERB_INLINE Float4 downwardQuad(const float* frameI) {
    return loadFloats(frameI - 3);
}

template <class V, bool Stereo> REVERB_INLINE void runKernel(const Run& r, const Sections& k) {
    using reverb::kCombs;
    using reverb::kTapsPerChannel;
    const int n = r.frames;
    const int quads = n & ~3;
    const V zero{};
    // The early reflections on the unfiltered input, four frames at a time, each frame's taps
    // summed in the order of the table; then the input into the early lines.
    for (int j = 0; j < 2; ++j) {
        double* e = r.early[j];
        const float* const* tap = r.tap[j];
        const double* g = r.tapGain[j];
        for (int i = 0; i < quads; i += 4) {
            V sum = g[0] * widen(zero, downwardQuad(tap[0] - i));
            for (int t = 1; t < kTapsPerChannel; ++t)
                sum += g[t] * widen(zero, downwardQuad(tap[t] - i));
            store(e + i, reversed(sum));
        }
        for (int i = quads; i < n; ++i) {
            double sum = g[0] * tap[0][-i];
            for (int t = 1; t < kTapsPerChannel; ++t)
                sum += g[t] * tap[t][-i];
            e[i] = sum;
        }
    }
    if (r.inStep == 2 && r.second == 1) {
        for (int i = 0; i < quads; i += 4) {
            const Float4 a = loadFloats(r.in + 2 * i), b = loadFloats(r.in + 2 * i + 4);
            storeFloats(r.earlyOut[0] - i - 3, __builtin_shufflevector(a, b, 6, 4, 2, 0));
            storeFloats(r.earlyOut[1] - i - 3, __builtin_shufflevector(a, b, 7, 5, 3, 1));
        }
    } else {
        for (int i = 0; i < quads; i += 4) {
            const Float4 a = reversed(loadFloats(r.in + i));
            storeFloats(r.earlyOut[0] - i - 3, a);
            storeFloats(r.earlyOut[1] - i - 3, a);
        }
    }
    for (int i = quads; i < n; ++i) {
        r.earlyOut[0][-i] = r.in[i * r.inStep];
        r.earlyOut[1][-i] = r.in[i * r.inStep + r.second];
    }
    // The combs' delayed samples of the run, frame by frame (no comb delay is shorter than the run,
    // so none of them is written in it).
    Float4* const delayed = r.combFrames;
    for (int i = 0; i < quads; i += 4) {
        const Float4 q0 = downwardQuad(r.combRead[0] - i), q1 = downwardQuad(r.combRead[1] - i);
        const Float4 q2 = downwardQuad(r.combRead[2] - i), q3 = downwardQuad(r.combRead[3] - i);
        const Float4 t0 = __builtin_shufflevector(q0, q1, 0, 4, 1, 5);
        const Float4 t1 = __builtin_shufflevector(q0, q1, 2, 6, 3, 7);
        const Float4 t2 = __builtin_shufflevector(q2, q3, 0, 4, 1, 5);
        const Float4 t3 = __builtin_shufflevector(q2, q3, 2, 6, 3, 7);
        delayed[i] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
        delayed[i + 1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
        delayed[i + 2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
        delayed[i + 3] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    }
    for (int i = quads; i < n; ++i)
        delayed[i] = Float4{r.combRead[0][-i], r.combRead[1][-i], r.combRead[2][-i], r.combRead[3][-i]};

    const Section4<V> front = load<V>(k.front), bass = load<V>(k.bass), treble = load<V>(k.treble);
    V fx1, fx2, fy1, fy2, bx1, bx2, by1, by2, ty1, ty2;
    load(fx1, k.frontHistory.x1.v);
    load(fx2, k.frontHistory.x2.v);
    load(fy1, k.frontHistory.y1.v);
    load(fy2, k.frontHistory.y2.v);
    load(bx1, k.bassHistory.x1.v);
    load(bx2, k.bassHistory.x2.v);
    load(by1, k.bassHistory.y1.v);
    load(by2, k.bassHistory.y2.v);
    load(ty1, k.trebleY1.v);
    load(ty2, k.trebleY2.v);
    const V2 dry = {r.dry, r.dry};
    const V2 c = {r.diffuserK.c, r.diffuserK.c};
    const V2 oneMinusC2 = {r.diffuserK.oneMinusC2, r.diffuserK.oneMinusC2};
    const double* early0 = r.early[0];
    const double* early1 = r.early[1];
    Float4* const fed = r.combFrames;
    for (int i = 0; i < n; ++i) {
        const float* x = r.in + i * r.inStep;
        const double e0 = early0[i], e1 = early1[i];
        const double u = e0 + e1;
        // The feed filter on u and the output filters on each side's early reflections (a mono
        // output filters u).
        const V frontIn = Stereo ? quad(zero, u, e0, e1, 0.0) : quad(zero, u, u, 0.0, 0.0);
        const V f = frontSection<Stereo>(front, frontIn, fx1, fx2, fy1, fy2);
        fx2 = fx1;
        fx1 = frontIn;
        fy2 = fy1;
        fy1 = f;

        // The four combs: 0 and 1 feed the left sum, 2 and 3 the right one (all four a mono output).
        const V d = widen(zero, delayed[i]);
        const V b = section(bass, d, bx1, bx2, by1, by2);
        const V t = section(treble, b, by1, by2, ty1, ty2);
        bx2 = bx1;
        bx1 = d;
        by2 = by1;
        by1 = b;
        ty2 = ty1;
        ty1 = t;
        fed[i] = narrow(flush(broadcast(zero, lane(f, 0)) + t, kLineFlush));

        if (Stereo) {
            // Both sides at once: ProcessAllpassAt lane by lane.
            V2 o = {lane(t, 0) + lane(t, 1), lane(t, 2) + lane(t, 3)};
            const V2 z = {r.diffuser[0][-i], r.diffuser[1][-i]};
            const V2 w = FlushBelow(o + c * z, kLineFlush);
            r.diffuser[0][-i] = static_cast<float>(w[0]);
            r.diffuser[1][-i] = static_cast<float>(w[1]);
            const V2 diffused = oneMinusC2 * z - c * o;
            o = diffused + V2{lane(f, 1), lane(f, 2)};
            r.crossWrite[0][-i] = static_cast<float>(o[0]);
            r.crossWrite[1][-i] = static_cast<float>(o[1]);
            o += V2{r.crossRead[1][-i], r.crossRead[0][-i]};
            const V2 y = dry * V2{x[0], x[r.second]} + o;
            r.out[2 * i] = static_cast<float>(y[0]);
            r.out[2 * i + 1] = static_cast<float>(y[1]);
        } else {
            const double o = lane(t, 0) + lane(t, 1) + lane(t, 2) + lane(t, 3);
            const double diffused = ProcessAllpassAt(r.diffuserK, r.diffuser[0][-i], o, kLineFlush);
            r.out[i] = static_cast<float>(r.dry * x[0] + (diffused + lane(f, 1)));
        }
    }
    store(k.frontHistory.x1.v, fx1);
    store(k.frontHistory.x2.v, fx2);
    store(k.frontHistory.y1.v, fy1);
    store(k.frontHistory.y2.v, fy2);
    store(k.bassHistory.x1.v, bx1);
    store(k.bassHistory.x2.v, bx2);
    store(k.bassHistory.y1.v, by1);
    store(k.bassHistory.y2.v, by2);
    store(k.trebleY1.v, ty1);
    store(k.trebleY2.v, ty2);

    // The combs' new samples into their lines.
    for (int i = 0; i < quads; i += 4) {
        const Float4 a = fed[i + 3], b = fed[i + 2], cc = fed[i + 1], dd = fed[i];
        const Float4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
        const Float4 t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
        const Float4 t2 = __builtin_shufflevector(cc, dd, 0, 4, 1, 5);
        const Float4 t3 = __builtin_shufflevector(cc, dd, 2, 6, 3, 7);
        storeFloats(r.combOut[0] - i - 3, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
        storeFloats(r.combOut[1] - i - 3, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
        storeFloats(r.combOut[2] - i - 3, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
        storeFloats(r.combOut[3] - i - 3, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
    }
    for (int i = quads; i < n; ++i)
        for (int comb = 0; comb < kCombs; ++comb)
            r.combOut[comb][-i] = fed[i][comb];
}

template <bool Stereo> void runNarrow(const Run& r, const Sections& k) {
    runKernel<Pairs, Stereo>(r, k);
}

#ifdef REVERB_WIDE
template <bool Stereo> __attribute__((target("avx2"))) void runWide(const Run& r, const Sections& k) {
    runKernel<Double4, Stereo>(r, k);
}
#endif

} // namespace

template <bool Stereo> void ReverbDsp::run(const float* in, float* out, int frames) {
    using reverb::kCombs;
    using reverb::kTapsPerChannel;
    const ReverbSettings& s = m_settings;
    const int inCh = m_inChannels;
    constexpr int outCh = Stereo ? 2 : 1;
    const int earlyLength = m_early[0].length();
    const int combLength = m_comb[0].length();
    const int crossLength = m_cross[0].length();
    double early[2][kRunFrames];
    Float4 combFrames[kRunFrames];
    const Sections sections{m_frontSections, m_bassSections, m_trebleSections, m_front,
                            m_bass,          m_trebleY1,     m_trebleY2};
    void (*kernel)(const Run&, const Sections&) = &runNarrow<Stereo>;
#ifdef REVERB_WIDE
    if (m_wide) kernel = &runWide<Stereo>;
#endif
    Run r;
    r.inStep = in ? inCh : 2;
    r.second = in && inCh == 1 ? 0 : 1;
    r.dry = s.dryGain;
    r.diffuserK = s.diffuser;
    r.early = early;
    r.combFrames = combFrames;
    for (int j = 0; j < 2; ++j)
        for (int t = 0; t < kTapsPerChannel; ++t)
            r.tapGain[j][t] = s.taps[j][t].gain;
    // Every line runs downwards. A run of frames stops at the frame at which the lowest of the
    // positions it writes or reads reaches 0, so that the kernel indexes the lines directly
    // (position - k at frame k of the run). The two early lines advance together, as do the combs
    // and the two cross-feed lines; the diffusers each have their own position. A run is no
    // longer than the shortest early tap, so that the taps of the whole run are read before its
    // input is written (a tap of the line's full length reads the sample the frame overwrites).
    for (int done = 0; done < frames;) {
        int n = frames - done < kRunFrames ? frames - done : kRunFrames;
        auto bound = [&n](int position) {
            if (position + 1 < n) n = position + 1;
        };
        const int earlyWrite = m_early[0].writePosition();
        bound(earlyWrite);
        for (int j = 0; j < 2; ++j)
            for (int t = 0; t < kTapsPerChannel; ++t) {
                const int delay = s.taps[j][t].delay;
                if (delay < earlyLength && delay < n) n = delay;
                const int p = wrapped(earlyWrite, delay, earlyLength);
                bound(p);
                r.tap[j][t] = m_early[j].data() + p;
            }
        const int combWrite = m_comb[0].writePosition();
        bound(combWrite);
        for (int k = 0; k < kCombs; ++k) {
            const int p = wrapped(combWrite, s.combDelay[k], combLength);
            bound(p);
            r.combRead[k] = m_comb[k].data() + p;
            r.combOut[k] = m_comb[k].data() + combWrite;
            // The run reads its combs' delayed samples before it writes any (a delay of 0 reads
            // the sample its own frame overwrites).
            if (s.combDelay[k] > 0 && s.combDelay[k] < n) n = s.combDelay[k];
        }
        // The diffuser reads its whole length ago: the position it writes.
        for (int ch = 0; ch < outCh; ++ch) {
            bound(m_diffuser[ch].writePosition());
            r.diffuser[ch] = m_diffuser[ch].data() + m_diffuser[ch].writePosition();
        }
        // Each side adds the other's sum of (cross-feed length - 1) frames ago.
        if (Stereo) {
            const int w = m_cross[0].writePosition();
            const int p = wrapped(w, crossLength - 1, crossLength);
            bound(w);
            bound(p);
            for (int ch = 0; ch < 2; ++ch) {
                r.crossWrite[ch] = m_cross[ch].data() + w;
                r.crossRead[ch] = m_cross[ch].data() + p;
            }
        }
        for (int j = 0; j < 2; ++j)
            r.earlyOut[j] = m_early[j].data() + earlyWrite;
        r.in = in ? in + done * inCh : kSilence;
        r.out = out + done * outCh;
        r.frames = n;
        kernel(r, sections);

        m_early[0].advance(n);
        m_early[1].advance(n);
        for (DelayLine& line : m_comb)
            line.advance(n);
        for (int ch = 0; ch < outCh; ++ch)
            m_diffuser[ch].advance(n);
        if (Stereo) {
            m_cross[0].advance(n);
            m_cross[1].advance(n);
        }
        done += n;
    }
}
