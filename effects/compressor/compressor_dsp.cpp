#include "compressor_dsp.h"

#include <cmath>

#include "channel_map.h"
#include "denormal.h"

namespace {

constexpr double kFlush = 1e-12;
// 20 / ln 10 and ln 10 / 20: dB from a natural logarithm and back through one exponential.
constexpr double kDbPerNeper = 8.68588963806503655302;
constexpr double kNeperPerDb = 0.11512925464970228420;

} // namespace

bool CompressorDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    const int frames = compressor::LookaheadFrames(sampleRateHz > 0.0 ? sampleRateHz : 44100.0);
    if (!m_lines[0].allocate(frames) || !m_lines[1].allocate(frames)) {
        release();
        return false;
    }
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    m_smoother = BiquadState{};
    m_envelope = 0.0;
    m_gPrev = m_gs = 1.0;
    m_attack = true;
    m_coeff = m_settings.attackCoeff;
    return true;
}

void CompressorDsp::release() {
    m_lines[0].release();
    m_lines[1].release();
}

void CompressorDsp::setOutChannels(int outChannels) {
    if (outChannels == 1 || outChannels == 2) m_outChannels = outChannels;
}

void CompressorDsp::configure(const CompressorSettings& settings) {
    m_settings = settings;
    m_coeff = m_attack ? settings.attackCoeff : settings.releaseCoeff;
}

template <int InChannels, int OutChannels> void CompressorDsp::run(const float* in, float* out, int frames) {
    const CompressorSettings& s = m_settings;
    const CompressorCurve curve = s.curve;
    const BiquadSection sm = s.smoother;
    const double loLevel = s.loLevel, factor = s.outFactor;
    const double cA = s.attackCoeff, cR = s.releaseCoeff;
    const double attackStep = -s.attackStep, releaseStep = s.releaseStep;
    float* line0 = m_lines[0].data();
    float* line1 = m_lines[1].data();
    const int length = m_lines[0].length();
    int p = m_lines[0].writePosition();

    double e = m_envelope, c = m_coeff, gPrev = m_gPrev, gs = m_gs;
    bool attack = m_attack;
    BiquadState st = m_smoother;
    double minimum = 1.0;
    for (int k = 0; k < frames; ++k) {
        float x[2] = {0.0f, 0.0f};
        if (in)
            for (int ch = 0; ch < OutChannels; ++ch)
                x[ch] = in[InChannels * k + InputChannelOf(ch, InChannels)];
        // Linked peak detector: the largest rise of any channel over the envelope.
        double m = 0.0;
        for (int ch = 0; ch < OutChannels; ++ch) {
            const double d = std::fabs(static_cast<double>(x[ch])) - e;
            if (d > m) m = d;
        }
        e = FlushBelow(0.95 * e + 0.3 * m, kFlush);
        const double y = ProcessBiquad(sm, st, e, kFlush);
        // Below the knee (a level of zero or below included) the gain is 1 without a logarithm.
        double g = 1.0;
        if (y > loLevel)
            g = std::exp(kNeperPerDb * compressor::StaticGainDb(curve, kDbPerNeper * std::log(y)));
        const double d = g - gPrev;
        gPrev = g;
        if (attack) {
            if (d > releaseStep) {
                c = cR;
                attack = false;
            }
        } else if (d < attackStep) {
            c = cA;
            attack = true;
        }
        gs = FlushBelow((1.0 - c) * g + c * gs, kFlush);
        if (gs < minimum) minimum = gs;
        const double gain = gs * factor;
        const float d0 = line0[p];
        line0[p] = x[0];
        out[OutChannels * k] = static_cast<float>(d0 * gain);
        if (OutChannels == 2) {
            const float d1 = line1[p];
            line1[p] = x[1];
            out[OutChannels * k + 1] = static_cast<float>(d1 * gain);
        }
        p = p == 0 ? length - 1 : p - 1;
    }
    m_envelope = e;
    m_coeff = c;
    m_gPrev = gPrev;
    m_gs = gs;
    m_attack = attack;
    m_smoother = st;
    const int moved = m_lines[0].writePosition() - p;
    m_lines[0].advance(moved < 0 ? moved + length : moved);
    m_lines[1].advance(moved < 0 ? moved + length : moved);
    m_reduction.store(static_cast<float>(minimum), std::memory_order_relaxed);
}

void CompressorDsp::process(const float* in, float* out, int frames) {
    if (!prepared()) return;
    if (m_outChannels == 2)
        m_inChannels == 1 ? run<1, 2>(in, out, frames) : run<2, 2>(in, out, frames);
    else
        m_inChannels == 1 ? run<1, 1>(in, out, frames) : run<2, 1>(in, out, frames);
}
