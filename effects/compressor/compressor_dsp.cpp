#include "compressor_dsp.h"

#include <cmath>

#include "channel_map.h"
#include "denormal.h"

namespace {

constexpr double kFlush = 1e-12;
constexpr int kChunk = 256;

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

    // Frame k's step of the linked peak detector, the largest rise of any channel over the
    // envelope, max(|x|, e) - e (a NaN sample is passed over), and of its smoother: the level.
    auto detect = [&](int k) {
        double top = e;
        if (in)
            for (int ch = 0; ch < OutChannels; ++ch) {
                const double a =
                    std::fabs(static_cast<double>(in[InChannels * k + InputChannelOf(ch, InChannels)]));
                top = a > top ? a : top;
            }
        e = FlushBelow(0.95 * e + 0.3 * (top - e), kFlush);
        return ProcessBiquad(sm, st, e, kFlush);
    };
    // Frame k's step of the gain: attack or release by the static gain's change, the smoothed
    // gain, and the look-ahead lines.
    auto apply = [&](int k, double g) {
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
        minimum = gs < minimum ? gs : minimum;
        const double gk = gs * factor;
        const float x0 = in ? in[InChannels * k] : 0.0f;
        const float d0 = line0[p];
        line0[p] = x0;
        out[OutChannels * k] = static_cast<float>(d0 * gk);
        if (OutChannels == 2) {
            const float x1 = in ? in[InChannels * k + InputChannelOf(1, InChannels)] : 0.0f;
            const float d1 = line1[p];
            line1[p] = x1;
            out[OutChannels * k + 1] = static_cast<float>(d1 * gk);
        }
        p = p == 0 ? length - 1 : p - 1;
    };
    // The static gains of a chunk's levels; below the knee (a level of zero or below included)
    // the gain is 1, and a chunk that stays there needs no logarithm.
    double level[kChunk], gain[kChunk];
    auto gains = [&](int count, double loudest) {
        if (loudest > loLevel) {
            compressor::StaticGains(curve, loLevel, level, gain, count);
        } else {
            for (int k = 0; k < count; ++k)
                gain[k] = 1.0;
        }
    };

    // The frames go through in chunks. The two recursions, the detector's and the gain's, each
    // take a few dependent operations per frame; the detector runs one chunk ahead of the gain in
    // the same loop, so the processor works on both at once, and the static gains of each chunk
    // (no recursion: a loop it overlaps and vectorises) lie between them.
    int ahead = frames < kChunk ? frames : kChunk;
    double loudest = 0.0;
    for (int k = 0; k < ahead; ++k) {
        const double y = detect(k);
        level[k] = y;
        loudest = y > loudest ? y : loudest;
    }
    gains(ahead, loudest);
    for (int done = 0; done < frames;) {
        const int n = ahead; // this chunk's gains are ready
        const int left = frames - done - n;
        const int next = left < kChunk ? left : kChunk; // at most n: only the last chunk is short
        loudest = 0.0;
        int k = 0;
        for (; k < next; ++k) {
            const double y = detect(done + n + k);
            apply(done + k, gain[k]);
            level[k] = y;
            loudest = y > loudest ? y : loudest;
        }
        for (; k < n; ++k)
            apply(done + k, gain[k]);
        if (next > 0) gains(next, loudest);
        done += n;
        ahead = next;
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
