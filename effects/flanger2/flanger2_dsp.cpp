#include "flanger2_dsp.h"

#include <emmintrin.h>

#include <cstring>

#include "denormal.h"

namespace {

constexpr double kLineFlush = 1e-9;
constexpr double kLowPassFlush = 1e-12;

} // namespace

bool AmbrotFlangerDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    if (!m_channels.prepare(sampleRateHz, inChannels, outChannels)) return false;
    m_lowPass[0] = m_lowPass[1] = BiquadState{};
    m_tail.arm(0);
    return true;
}

void AmbrotFlangerDsp::configure(const AmbrotFlangerSettings& settings) {
    m_settings = settings;
    m_channels.configure(m_settings);
    if (m_shaper.exponent() != m_settings.shapeExponent) m_shaper.setExponent(m_settings.shapeExponent);
}

void AmbrotFlangerDsp::setOutChannels(int outChannels) {
    if (m_channels.setOutChannels(outChannels, m_settings)) m_lowPass[1] = m_lowPass[0];
}

template <LfoShape Shape, bool Shaped>
void AmbrotFlangerDsp::run(const float* in, float* out, int frames, int c) {
    // The channels are independent, so each runs through the whole block on its own line, LFO
    // and low pass.
    const AmbrotFlangerSettings& s = m_settings;
    const double dry = s.dryGain, wet = s.wetGain, feedback = s.feedback;
    const BiquadSection lowPass = s.lowPass;
    const PowerShaper& shaper = m_shaper;
    const int inCh = m_channels.inChannels(), outCh = m_channels.outChannels();
    const int inOffset = inCh == 1 ? 0 : c;
    DelayLine& line = m_channels.line(c);
    FoldingLfo lfo = m_channels.lfo(c);
    BiquadState state = m_lowPass[c];
    for (int i = 0; i < frames; ++i) {
        const double x = in ? in[i * inCh + inOffset] : 0.0;
        const double y = line.readInterpolated(FlangeReadDelay<Shape>(lfo, s));
        // sign(y) |y|^e; the exponent 1 passes y as it is.
        const double z = Shaped ? shaper(y) : y;
        const double filtered = ProcessBiquad(lowPass, state, z, kLowPassFlush);
        line.write(static_cast<float>(FlushBelow(x + feedback * filtered, kLineFlush)));
        line.advance();
        out[i * outCh + c] = static_cast<float>(dry * x + wet * filtered);
    }
    m_channels.lfo(c) = lfo;
    m_lowPass[c] = state;
}

template <LfoShape Shape, bool Shaped>
void AmbrotFlangerDsp::runStereo(const float* in, float* out, int frames) {
    // Both channels at once, one per lane: the same operations in the same order as run, so each
    // channel's output is the same to the bit.
    const AmbrotFlangerSettings& s = m_settings;
    constexpr LfoFold fold = FoldOf(Shape);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
    const __m128d signMask = _mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(0x8000000000000000ull)));
    const __m128d dry = _mm_set1_pd(s.dryGain), wet = _mm_set1_pd(s.wetGain),
                  feedback = _mm_set1_pd(s.feedback);
    const __m128d b0 = _mm_set1_pd(s.lowPass.b0), b1 = _mm_set1_pd(s.lowPass.b1),
                  b2 = _mm_set1_pd(s.lowPass.b2);
    const __m128d a1 = _mm_set1_pd(s.lowPass.a1), a2 = _mm_set1_pd(s.lowPass.a2);
    const __m128d lowPassFlush = _mm_set1_pd(kLowPassFlush), lineFlush = _mm_set1_pd(kLineFlush);
    const __m128d base = _mm_set1_pd(s.baseDelay), increment = _mm_set1_pd(s.lfoIncrement);
    const __m128d limit = _mm_set1_pd(fold.limit), span = _mm_set1_pd(fold.span);
    const PowerShaper& shaper = m_shaper;
    const int inCh = m_channels.inChannels();

    FoldingLfo& lfo0 = m_channels.lfo(0);
    FoldingLfo& lfo1 = m_channels.lfo(1);
    __m128d position = _mm_set_pd(lfo1.position, lfo0.position);
    __m128d signedDepth = _mm_set_pd(lfo1.signedDepth, lfo0.signedDepth);
    bool falling0 = lfo0.falling, falling1 = lfo1.falling;
    const BiquadState& st0 = m_lowPass[0];
    const BiquadState& st1 = m_lowPass[1];
    __m128d x1 = _mm_set_pd(st1.x1, st0.x1), x2 = _mm_set_pd(st1.x2, st0.x2);
    __m128d y1 = _mm_set_pd(st1.y1, st0.y1), y2 = _mm_set_pd(st1.y2, st0.y2);
    DelayLine& line0 = m_channels.line(0);
    DelayLine& line1 = m_channels.line(1);
    float* buffer0 = line0.data();
    float* buffer1 = line1.data();
    const int length = line0.length();
    int write0 = line0.writePosition(), write1 = line1.writePosition();

    for (int i = 0; i < frames; ++i) {
        __m128d x;
        if (!in)
            x = _mm_setzero_pd();
        else if (inCh == 1)
            x = _mm_set1_pd(in[i]);
        else {
            // The frame's two floats as one 64-bit load (the buffer is only float-aligned).
            double pair;
            std::memcpy(&pair, in + 2 * i, sizeof pair);
            x = _mm_cvtps_pd(_mm_castpd_ps(_mm_set_sd(pair)));
        }

        // The LFOs (FoldingLfo::step and value).
        position = _mm_add_pd(position, increment);
        const __m128d folds = _mm_cmpge_pd(position, limit);
        if (const int folded = _mm_movemask_pd(folds)) {
            position = _mm_sub_pd(position, _mm_and_pd(folds, span));
            signedDepth = _mm_xor_pd(signedDepth, _mm_and_pd(folds, signMask));
            if (folded & 1) falling0 = !falling0;
            if (folded & 2) falling1 = !falling1;
        }
        __m128d value = position;
        if (Shape == LfoShape::Sine) {
            const __m128d p2 = _mm_mul_pd(position, position);
            const __m128d t = _mm_add_pd(_mm_sub_pd(one, _mm_mul_pd(p2, _mm_set1_pd(1.0 / 6.0))),
                                         _mm_mul_pd(_mm_mul_pd(p2, p2), _mm_set1_pd(1.0 / 120.0)));
            value = _mm_mul_pd(position, t);
        }
        const __m128d d = _mm_max_pd(_mm_add_pd(base, _mm_mul_pd(signedDepth, value)), one);

        // DelayLine::readInterpolated on each line.
        const __m128i whole = _mm_cvttpd_epi32(d);
        const __m128d f = _mm_sub_pd(d, _mm_cvtepi32_pd(whole));
        int r0 = write0 + _mm_cvtsi128_si32(whole), r1 = write1 + _mm_cvtsi128_si32(_mm_srli_si128(whole, 4));
        if (r0 >= length) r0 -= length;
        if (r1 >= length) r1 -= length;
        const int n0 = r0 + 1 >= length ? r0 + 1 - length : r0 + 1;
        const int n1 = r1 + 1 >= length ? r1 + 1 - length : r1 + 1;
        const __m128d a = _mm_cvtps_pd(_mm_setr_ps(buffer0[r0], buffer1[r1], 0.0f, 0.0f));
        const __m128d b = _mm_cvtps_pd(_mm_setr_ps(buffer0[n0], buffer1[n1], 0.0f, 0.0f));
        const __m128d y = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(one, f), a), _mm_mul_pd(f, b));

        const __m128d z = Shaped ? shaper(y) : y;

        // ProcessBiquad, flushed below 1e-12.
        __m128d filtered = _mm_add_pd(
            _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, z), _mm_mul_pd(b1, x1)), _mm_mul_pd(b2, x2)),
                       _mm_mul_pd(a1, y1)),
            _mm_mul_pd(a2, y2));
        filtered = _mm_andnot_pd(_mm_cmplt_pd(_mm_and_pd(filtered, absMask), lowPassFlush), filtered);
        x2 = x1;
        x1 = z;
        y2 = y1;
        y1 = filtered;

        __m128d v = _mm_add_pd(x, _mm_mul_pd(feedback, filtered));
        v = _mm_andnot_pd(_mm_cmplt_pd(_mm_and_pd(v, absMask), lineFlush), v);
        const __m128 written = _mm_cvtpd_ps(v);
        buffer0[write0] = _mm_cvtss_f32(written);
        buffer1[write1] = _mm_cvtss_f32(_mm_shuffle_ps(written, written, 1));
        write0 = write0 == 0 ? length - 1 : write0 - 1;
        write1 = write1 == 0 ? length - 1 : write1 - 1;

        const __m128 o = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(dry, x), _mm_mul_pd(wet, filtered)));
        const double pair = _mm_cvtsd_f64(_mm_castps_pd(o));
        std::memcpy(out + 2 * i, &pair, sizeof pair);
    }

    double lanes[2];
    _mm_storeu_pd(lanes, position);
    lfo0.position = lanes[0];
    lfo1.position = lanes[1];
    _mm_storeu_pd(lanes, signedDepth);
    lfo0.signedDepth = lanes[0];
    lfo1.signedDepth = lanes[1];
    lfo0.falling = falling0;
    lfo1.falling = falling1;
    const __m128d* states[4] = {&x1, &x2, &y1, &y2};
    double* fields[4][2] = {{&m_lowPass[0].x1, &m_lowPass[1].x1},
                            {&m_lowPass[0].x2, &m_lowPass[1].x2},
                            {&m_lowPass[0].y1, &m_lowPass[1].y1},
                            {&m_lowPass[0].y2, &m_lowPass[1].y2}};
    for (int k = 0; k < 4; ++k) {
        _mm_storeu_pd(lanes, *states[k]);
        *fields[k][0] = lanes[0];
        *fields[k][1] = lanes[1];
    }
    for (int left = frames; left > 0; left -= length) {
        line0.advance(left < length ? left : length);
        line1.advance(left < length ? left : length);
    }
}

template <LfoShape Shape> void AmbrotFlangerDsp::runShape(const float* in, float* out, int frames) {
    const bool shaped = m_settings.shapeExponent != 1.0;
    if (m_channels.outChannels() == 2)
        shaped ? runStereo<Shape, true>(in, out, frames) : runStereo<Shape, false>(in, out, frames);
    else
        shaped ? run<Shape, true>(in, out, frames, 0) : run<Shape, false>(in, out, frames, 0);
}

void AmbrotFlangerDsp::process(const float* in, float* out, int frames) {
    if (m_settings.shape == LfoShape::Sine)
        runShape<LfoShape::Sine>(in, out, frames);
    else
        runShape<LfoShape::Triangle>(in, out, frames);
}
