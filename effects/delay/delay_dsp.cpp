#include "delay_dsp.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>

#include "denormal.h"

namespace {

constexpr double kLineFlush = 1e-9;
constexpr double kSectionFlush = 1e-12;

// The stereo output runs both channels side by side in SSE2 registers, lane 0 the left channel,
// lane 1 the right. Each lane does exactly the double sums of the one-channel loop, in the same
// order and with the same roundings, so the output is the same to the bit; the two channels'
// filter recursions overlap instead of running one after the other.
__m128d Pair(double left, double right) {
    return _mm_set_pd(right, left);
}
double Lane(__m128d v, int lane) {
    return lane == 0 ? _mm_cvtsd_f64(v) : _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
}
// FlushBelow on both lanes: |v| < threshold gives +0, anything else (NaN too) stays.
inline __m128d FlushPair(__m128d v, __m128d threshold) {
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
    return _mm_andnot_pd(_mm_cmplt_pd(magnitude, threshold), v);
}

struct PairGains {
    __m128d feedback, wet, dry;
};
struct PairSection {
    __m128d b0, b1, b2, a1, a2;
};
struct PairState {
    __m128d x1, x2, y1, y2;
};
// A run of frames with no wrap: positions i frames on lie at read[c] - i and write[c] - i.
struct PairRun {
    const float* in; // InChannels floats per frame; nullptr for the tail
    float* out;      // two floats per frame
    int frames;
    const float* read[2];
    float* write[2];
};

template <int Sections, int InChannels>
void RunPair(const PairRun& run, const PairGains& gains, const PairSection* sec, PairState* state) {
    // Everything the loop reads is copied into locals first: the stores through float pointers
    // could otherwise alias it, and the compiler would load it again on every frame.
    const __m128d lineFlush = _mm_set1_pd(kLineFlush);
    const __m128d sectionFlush = _mm_set1_pd(kSectionFlush);
    const __m128d feedback = gains.feedback, wet = gains.wet, dry = gains.dry;
    PairSection s[Sections > 0 ? Sections : 1];
    PairState st[Sections > 0 ? Sections : 1];
    for (int k = 0; k < Sections; ++k) {
        s[k] = sec[k];
        st[k] = state[k];
    }
    const float* in = run.in;
    float* out = run.out;
    const int frames = run.frames;
    const float* readL = run.read[0];
    const float* readR = run.read[1];
    float* writeL = run.write[0];
    float* writeR = run.write[1];
    for (int i = 0; i < frames; ++i) {
        __m128d x;
        if (InChannels == 2)
            x = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(in + 2 * i))));
        else if (InChannels == 1)
            x = _mm_set1_pd(in[i]);
        else
            x = _mm_setzero_pd();
        __m128d u = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(readL - i), _mm_load_ss(readR - i)));
        for (int k = 0; k < Sections; ++k) {
            __m128d y = _mm_add_pd(_mm_mul_pd(s[k].b0, u), _mm_mul_pd(s[k].b1, st[k].x1));
            y = _mm_add_pd(y, _mm_mul_pd(s[k].b2, st[k].x2));
            y = _mm_add_pd(y, _mm_mul_pd(s[k].a1, st[k].y1));
            y = _mm_add_pd(y, _mm_mul_pd(s[k].a2, st[k].y2));
            y = FlushPair(y, sectionFlush);
            st[k].x2 = st[k].x1;
            st[k].x1 = u;
            st[k].y2 = st[k].y1;
            st[k].y1 = y;
            u = y;
        }
        const __m128 w = _mm_cvtpd_ps(FlushPair(_mm_add_pd(x, _mm_mul_pd(feedback, u)), lineFlush));
        _mm_store_ss(writeL - i, w);
        _mm_store_ss(writeR - i, _mm_shuffle_ps(w, w, 1));
        const __m128d o = _mm_add_pd(_mm_mul_pd(wet, u), _mm_mul_pd(dry, x));
        _mm_storel_pi(reinterpret_cast<__m64*>(out + 2 * i), _mm_cvtpd_ps(o));
    }
    for (int k = 0; k < Sections; ++k)
        state[k] = st[k];
}

using PairLoop = void (*)(const PairRun&, const PairGains&, const PairSection*, PairState*);
// By section count, then by input channels (0: the tail, no input).
constexpr PairLoop kPairLoops[3][3] = {
    {RunPair<0, 0>, RunPair<0, 1>, RunPair<0, 2>},
    {RunPair<1, 0>, RunPair<1, 1>, RunPair<1, 2>},
    {RunPair<2, 0>, RunPair<2, 1>, RunPair<2, 2>},
};

} // namespace

bool DelayDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    const int frames = delay::LineFrames(sampleRateHz > 0.0 ? sampleRateHz : 44100.0);
    if (!m_line[0].allocate(frames) || !m_line[1].allocate(frames)) {
        release();
        return false;
    }
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    for (auto& channel : m_state)
        for (BiquadState& st : channel)
            st = BiquadState{};
    m_tail.arm(0);
    return true;
}

void DelayDsp::release() {
    m_line[0].release();
    m_line[1].release();
}

void DelayDsp::configure(const DelaySettings& settings) {
    m_settings = settings;
    // The lines were sized for the rate given to prepare; never read beyond them.
    for (DelaySettings::Channel& ch : m_settings.channel)
        if (ch.delayFrames > m_line[0].length()) ch.delayFrames = m_line[0].length();
}

void DelayDsp::armTail() {
    const int64_t left = m_settings.channel[0].tailFrames;
    const int64_t right = m_settings.channel[1].tailFrames;
    m_tail.arm(m_outChannels == 1 ? left : (left > right ? left : right));
}

void DelayDsp::setOutChannels(int outChannels) {
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2 && m_inChannels == 1) {
        m_line[1].copyFrom(m_line[0]);
        for (int k = 0; k < 2; ++k)
            m_state[1][k] = m_state[0][k];
    }
    m_outChannels = outChannels;
}

void DelayDsp::process(const float* in, float* out, int frames) {
    if (m_outChannels == 2) {
        processPair(in, out, frames);
        return;
    }
    const int inCh = m_inChannels;
    const int sections = m_settings.sectionCount;
    const DelaySettings::Channel& ch = m_settings.channel[0];
    DelayLine& line = m_line[0];
    BiquadState* st = m_state[0];
    const BiquadSection* sec = m_settings.sections;
    for (int i = 0; i < frames; ++i) {
        const double x = in ? in[i * inCh] : 0.0;
        double u = line.read(ch.delayFrames);
        for (int k = 0; k < sections; ++k)
            u = ProcessBiquad(sec[k], st[k], u, kSectionFlush);
        const double w = FlushBelow(x + ch.feedbackGain * u, kLineFlush);
        line.write(static_cast<float>(w));
        out[i] = static_cast<float>(ch.wetGain * u + ch.dryGain * x);
        line.advance();
    }
}

void DelayDsp::processPair(const float* in, float* out, int frames) {
    PairGains gains;
    gains.feedback = Pair(m_settings.channel[0].feedbackGain, m_settings.channel[1].feedbackGain);
    gains.wet = Pair(m_settings.channel[0].wetGain, m_settings.channel[1].wetGain);
    gains.dry = Pair(m_settings.channel[0].dryGain, m_settings.channel[1].dryGain);
    PairSection sec[2];
    PairState st[2];
    for (int k = 0; k < 2; ++k) {
        const BiquadSection& s = m_settings.sections[k];
        sec[k] = {_mm_set1_pd(s.b0), _mm_set1_pd(s.b1), _mm_set1_pd(s.b2), _mm_set1_pd(s.a1),
                  _mm_set1_pd(s.a2)};
        const BiquadState& l = m_state[0][k];
        const BiquadState& r = m_state[1][k];
        st[k] = {Pair(l.x1, r.x1), Pair(l.x2, r.x2), Pair(l.y1, r.y1), Pair(l.y2, r.y2)};
    }
    const int inCh = in ? m_inChannels : 0;
    const int sections = m_settings.sectionCount;
    const int delayL = m_settings.channel[0].delayFrames;
    const int delayR = m_settings.channel[1].delayFrames;
    for (int done = 0; done < frames;) {
        // A run of frames in which no read or write position wraps: both rings are walked
        // downwards by plain pointers.
        const int writeL = m_line[0].writePosition(), readL = m_line[0].readPosition(delayL);
        const int writeR = m_line[1].writePosition(), readR = m_line[1].readPosition(delayR);
        int n = frames - done;
        n = std::min(n, std::min(writeL, readL) + 1);
        n = std::min(n, std::min(writeR, readR) + 1);
        PairRun run{in ? in + static_cast<ptrdiff_t>(done) * inCh : nullptr,
                    out + 2 * static_cast<ptrdiff_t>(done),
                    n,
                    {m_line[0].data() + readL, m_line[1].data() + readR},
                    {m_line[0].data() + writeL, m_line[1].data() + writeR}};
        kPairLoops[sections][inCh](run, gains, sec, st);
        m_line[0].advance(n);
        m_line[1].advance(n);
        done += n;
    }
    for (int k = 0; k < 2; ++k) {
        for (int c = 0; c < 2; ++c) {
            BiquadState& s = m_state[c][k];
            s.x1 = Lane(st[k].x1, c);
            s.x2 = Lane(st[k].x2, c);
            s.y1 = Lane(st[k].y1, c);
            s.y2 = Lane(st[k].y2, c);
        }
    }
}
