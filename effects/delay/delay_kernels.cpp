// The delay's block routine for a stereo output: both channels side by side in SSE2 registers, with
// feedback sections two at a time, without them four frames at a time, and eight where the
// processor has AVX2; each gives what the one-channel loop of delay_dsp.cpp gives, to the bit.
#include "delay_dsp.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

#include "denormal.h"
#include "simd/target.h"

using delay::kLineFlush;
using delay::kSectionFlush;

namespace {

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

// Without feedback sections nothing in a run of at most the shorter delay depends on the run's own
// writes, so four frames go at once, in float: each channel's four frames in one register, in the
// order the rings hold them (the newest frame lowest in memory, so the input is turned round, not
// the rings). Every frame, in a group of four or alone at the end of a run, takes the same packed
// instructions lane by lane, so how the frames fall into blocks does not change the output.
struct QuadGains {
    __m128 feedback[2], wet[2], dry[2];
};
struct QuadLanes {
    __m128 x[2], u[2];
};
inline __m128 FlushQuad(__m128 v, __m128 threshold) {
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    return _mm_andnot_ps(_mm_cmplt_ps(magnitude, threshold), v);
}
// The line input and the output of both channels for the lanes' frames.
template <bool Feedback>
inline void QuadFrames(const QuadGains& g, const QuadLanes& in, __m128 lineFlush, __m128 w[2], __m128 o[2]) {
    for (int c = 0; c < 2; ++c) {
        w[c] = FlushQuad(Feedback ? _mm_add_ps(in.x[c], _mm_mul_ps(g.feedback[c], in.u[c])) : in.x[c],
                         lineFlush);
        o[c] = _mm_add_ps(_mm_mul_ps(g.wet[c], in.u[c]), _mm_mul_ps(g.dry[c], in.x[c]));
    }
}

template <int InChannels, bool Feedback> void RunQuad(const PairRun& run, const QuadGains& gains) {
    const QuadGains g = gains;
    const __m128 lineFlush = _mm_set1_ps(static_cast<float>(kLineFlush));
    const float* in = run.in;
    float* out = run.out;
    const int frames = run.frames;
    const float* read[2] = {run.read[0], run.read[1]};
    float* write[2] = {run.write[0], run.write[1]};
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        // Lanes 0..3 hold frames i + 3 .. i.
        QuadLanes lanes;
        if (InChannels == 2) {
            const __m128 a = _mm_loadu_ps(in + 2 * i), b = _mm_loadu_ps(in + 2 * i + 4);
            lanes.x[0] = _mm_shuffle_ps(b, a, _MM_SHUFFLE(0, 2, 0, 2));
            lanes.x[1] = _mm_shuffle_ps(b, a, _MM_SHUFFLE(1, 3, 1, 3));
        } else if (InChannels == 1) {
            const __m128 m = _mm_loadu_ps(in + i);
            lanes.x[0] = lanes.x[1] = _mm_shuffle_ps(m, m, _MM_SHUFFLE(0, 1, 2, 3));
        } else {
            lanes.x[0] = lanes.x[1] = _mm_setzero_ps();
        }
        lanes.u[0] = _mm_loadu_ps(read[0] - i - 3);
        lanes.u[1] = _mm_loadu_ps(read[1] - i - 3);
        __m128 w[2], o[2];
        QuadFrames<Feedback>(g, lanes, lineFlush, w, o);
        _mm_storeu_ps(write[0] - i - 3, w[0]);
        _mm_storeu_ps(write[1] - i - 3, w[1]);
        const __m128 first = _mm_unpackhi_ps(o[0], o[1]);  // frames 1, 0
        const __m128 second = _mm_unpacklo_ps(o[0], o[1]); // frames 3, 2
        _mm_storeu_ps(out + 2 * i, _mm_shuffle_ps(first, first, _MM_SHUFFLE(1, 0, 3, 2)));
        _mm_storeu_ps(out + 2 * i + 4, _mm_shuffle_ps(second, second, _MM_SHUFFLE(1, 0, 3, 2)));
    }
    for (; i < frames; ++i) {
        // One frame in lane 0.
        QuadLanes lanes;
        if (InChannels == 2) {
            lanes.x[0] = _mm_load_ss(in + 2 * i);
            lanes.x[1] = _mm_load_ss(in + 2 * i + 1);
        } else if (InChannels == 1) {
            lanes.x[0] = lanes.x[1] = _mm_load_ss(in + i);
        } else {
            lanes.x[0] = lanes.x[1] = _mm_setzero_ps();
        }
        lanes.u[0] = _mm_load_ss(read[0] - i);
        lanes.u[1] = _mm_load_ss(read[1] - i);
        __m128 w[2], o[2];
        QuadFrames<Feedback>(g, lanes, lineFlush, w, o);
        _mm_store_ss(write[0] - i, w[0]);
        _mm_store_ss(write[1] - i, w[1]);
        _mm_storel_pi(reinterpret_cast<__m64*>(out + 2 * i), _mm_unpacklo_ps(o[0], o[1]));
    }
}

// Eight frames at a time where the processor has AVX2 (looked up once, in prepare): the same
// operations lane by lane as the four-frame loop, so which of them runs does not change the output.
// Returns the frames done, a multiple of eight; the four-frame loop takes the rest.
template <int InChannels, bool Feedback>
ZEPH_TARGET_AVX2 int RunOcts(const PairRun& run, const QuadGains& gains) {
    __m256 feedback[2], wet[2], dry[2];
    for (int c = 0; c < 2; ++c) {
        feedback[c] = _mm256_broadcastss_ps(gains.feedback[c]);
        wet[c] = _mm256_broadcastss_ps(gains.wet[c]);
        dry[c] = _mm256_broadcastss_ps(gains.dry[c]);
    }
    const __m256 lineFlush = _mm256_set1_ps(static_cast<float>(kLineFlush));
    const __m256 sign = _mm256_set1_ps(-0.0f);
    // Interleaved frames 0..3 to [L3 L2 L1 L0 R3 R2 R1 R0], and that form back.
    const __m256i split = _mm256_setr_epi32(6, 4, 2, 0, 7, 5, 3, 1);
    const __m256i merge = _mm256_setr_epi32(3, 7, 2, 6, 1, 5, 0, 4);
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const float* in = run.in;
    float* out = run.out;
    const int frames = run.frames & ~7;
    const float* read[2] = {run.read[0], run.read[1]};
    float* write[2] = {run.write[0], run.write[1]};
    for (int i = 0; i < frames; i += 8) {
        // Lanes 0..7 hold frames i + 7 .. i.
        __m256 x[2], u[2];
        if (InChannels == 2) {
            const __m256 a = _mm256_permutevar8x32_ps(_mm256_loadu_ps(in + 2 * i), split);
            const __m256 b = _mm256_permutevar8x32_ps(_mm256_loadu_ps(in + 2 * i + 8), split);
            x[0] = _mm256_permute2f128_ps(b, a, 0x20);
            x[1] = _mm256_permute2f128_ps(b, a, 0x31);
        } else if (InChannels == 1) {
            x[0] = x[1] = _mm256_permutevar8x32_ps(_mm256_loadu_ps(in + i), reverse);
        } else {
            x[0] = x[1] = _mm256_setzero_ps();
        }
        __m256 o[2];
        for (int c = 0; c < 2; ++c) {
            u[c] = _mm256_loadu_ps(read[c] - i - 7);
            __m256 w = Feedback ? _mm256_add_ps(x[c], _mm256_mul_ps(feedback[c], u[c])) : x[c];
            w = _mm256_andnot_ps(_mm256_cmp_ps(_mm256_andnot_ps(sign, w), lineFlush, _CMP_LT_OS), w);
            _mm256_storeu_ps(write[c] - i - 7, w);
            o[c] = _mm256_add_ps(_mm256_mul_ps(wet[c], u[c]), _mm256_mul_ps(dry[c], x[c]));
        }
        _mm256_storeu_ps(out + 2 * i,
                         _mm256_permutevar8x32_ps(_mm256_permute2f128_ps(o[0], o[1], 0x31), merge));
        _mm256_storeu_ps(out + 2 * i + 8,
                         _mm256_permutevar8x32_ps(_mm256_permute2f128_ps(o[0], o[1], 0x20), merge));
    }
    return frames;
}

using OctLoop = int (*)(const PairRun&, const QuadGains&);
constexpr OctLoop kOctLoops[2][3] = {
    {RunOcts<0, false>, RunOcts<1, false>, RunOcts<2, false>},
    {RunOcts<0, true>, RunOcts<1, true>, RunOcts<2, true>},
};

using QuadLoop = void (*)(const PairRun&, const QuadGains&);
// By feedback (none on either channel, or some), then by input channels (0: the tail).
constexpr QuadLoop kQuadLoops[2][3] = {
    {RunQuad<0, false>, RunQuad<1, false>, RunQuad<2, false>},
    {RunQuad<0, true>, RunQuad<1, true>, RunQuad<2, true>},
};

// The next run from frame `done` on, of at most `most` frames, in which no read or write position
// wraps: both rings are walked downwards by plain pointers.
PairRun NextRun(DelayLine (&line)[2], const int (&delay)[2], const float* in, int inCh, float* out, int done,
                int most) {
    PairRun run{in ? in + static_cast<ptrdiff_t>(done) * inCh : nullptr,
                out + 2 * static_cast<ptrdiff_t>(done),
                most,
                {},
                {}};
    for (int c = 0; c < 2; ++c) {
        const int write = line[c].writePosition(), read = line[c].readPosition(delay[c]);
        run.frames = std::min(run.frames, std::min(write, read) + 1);
        run.read[c] = line[c].data() + read;
        run.write[c] = line[c].data() + write;
    }
    return run;
}

using PairLoop = void (*)(const PairRun&, const PairGains&, const PairSection*, PairState*);
// By section count, then by input channels (0: the tail, no input).
constexpr PairLoop kPairLoops[3][3] = {
    {RunPair<0, 0>, RunPair<0, 1>, RunPair<0, 2>},
    {RunPair<1, 0>, RunPair<1, 1>, RunPair<1, 2>},
    {RunPair<2, 0>, RunPair<2, 1>, RunPair<2, 2>},
};

} // namespace

void DelayDsp::processPair(const float* in, float* out, int frames) {
    if (m_settings.sectionCount == 0) {
        processQuads(in, out, frames);
        return;
    }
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
    const int delay[2] = {m_settings.channel[0].delayFrames, m_settings.channel[1].delayFrames};
    for (int done = 0; done < frames;) {
        const PairRun run = NextRun(m_line, delay, in, inCh, out, done, frames - done);
        kPairLoops[sections][inCh](run, gains, sec, st);
        m_line[0].advance(run.frames);
        m_line[1].advance(run.frames);
        done += run.frames;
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

void DelayDsp::processQuads(const float* in, float* out, int frames) {
    QuadGains gains;
    bool feedback = false;
    for (int c = 0; c < 2; ++c) {
        const DelaySettings::Channel& ch = m_settings.channel[c];
        gains.feedback[c] = _mm_set1_ps(static_cast<float>(ch.feedbackGain));
        gains.wet[c] = _mm_set1_ps(static_cast<float>(ch.wetGain));
        gains.dry[c] = _mm_set1_ps(static_cast<float>(ch.dryGain));
        feedback = feedback || static_cast<float>(ch.feedbackGain) != 0.0f;
    }
    const QuadLoop loop = kQuadLoops[feedback ? 1 : 0][in ? m_inChannels : 0];
    const OctLoop wide = m_wide ? kOctLoops[feedback ? 1 : 0][in ? m_inChannels : 0] : nullptr;
    const int inCh = in ? m_inChannels : 0;
    const int delay[2] = {m_settings.channel[0].delayFrames, m_settings.channel[1].delayFrames};
    // A run reads nothing it writes itself when it is no longer than the shorter delay.
    const int reach = std::min(delay[0], delay[1]);
    for (int done = 0; done < frames;) {
        PairRun run = NextRun(m_line, delay, in, inCh, out, done, std::min(frames - done, reach));
        const int n = run.frames;
        if (wide) {
            // The eight-frame loop first, the four-frame loop from where it stopped.
            const int d = wide(run, gains);
            if (run.in) run.in += static_cast<ptrdiff_t>(d) * inCh;
            run.out += 2 * static_cast<ptrdiff_t>(d);
            run.frames -= d;
            for (int c = 0; c < 2; ++c) {
                run.read[c] -= d;
                run.write[c] -= d;
            }
        }
        loop(run, gains);
        m_line[0].advance(n);
        m_line[1].advance(n);
        done += n;
    }
}
