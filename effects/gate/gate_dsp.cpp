#include "gate_dsp.h"

#include <cmath>

#include "channel_map.h"

namespace {

// Below this the detector is zero: far under the lowest threshold (-75 dB), and it keeps a long
// silence from decaying the detector into denormal numbers.
constexpr double kDetectorFlush = 1e-30;

using Envelope = GateDsp::Envelope;

// `InStep` 0 reads one silent frame over and over (the tail call's missing input). The envelope
// lives in locals for the block, so that the stores to the output cannot make it reload.
template <int InChannels, int InStep, int OutChannels>
uint8_t runFrames(const GateSettings& s, Envelope& state, double& envelopeDetector, const float* in,
                  float* out, int frames) {
    const double openLevel = s.openLevel, closeLevel = s.closeLevel;
    const double outGain = s.outGain, sustainGain = s.sustainGain;
    const double attackLen = s.attackLen, decayLen = s.decayLen, releaseLen = s.releaseLen;
    GateStage stage = state.stage;
    int position = state.position;
    double length = state.length, start = state.start, target = state.target, level = state.level;
    double env = envelopeDetector;
    uint8_t bits = 0;
    auto begin = [&](GateStage next, double len, double from, double to) {
        stage = next;
        length = len;
        start = from;
        target = to;
        position = 0;
    };
    for (int k = 0; k < frames; ++k) {
        const float* x = in + k * InStep;
        // Detector: half the excess of the loudest channel over it, and 1 % decay per frame.
        double d = 0.0;
        for (int c = 0; c < InChannels; ++c) {
            const double excess = std::fabs(static_cast<double>(x[c])) - env;
            if (excess > d) d = excess;
        }
        env = 0.99 * env + 0.5 * d;
        env = env < kDetectorFlush ? 0.0 : env;

        switch (stage) {
        case GateStage::Idle:
            if (env > openLevel) begin(GateStage::Attack, attackLen, 0.0, outGain);
            break;
        case GateStage::Attack:
            bits |= GateStageLights::Bit(GateStage::Attack);
            if (env < closeLevel)
                begin(GateStage::Release, releaseLen, level, 0.0);
            else if (position >= length)
                begin(GateStage::Decay, decayLen, outGain, sustainGain);
            break;
        case GateStage::Decay:
            bits |= GateStageLights::Bit(GateStage::Decay);
            if (env < closeLevel) {
                begin(GateStage::Release, releaseLen, level, 0.0);
            } else if (position >= length) {
                stage = GateStage::Sustain;
                level = sustainGain;
            }
            break;
        case GateStage::Sustain:
            bits |= GateStageLights::Bit(GateStage::Sustain);
            if (env < closeLevel) begin(GateStage::Release, releaseLen, sustainGain, 0.0);
            break;
        case GateStage::Release:
            bits |= GateStageLights::Bit(GateStage::Release);
            if (env > openLevel) {
                begin(GateStage::Attack, attackLen, level, outGain);
            } else if (position >= length) {
                stage = GateStage::Idle;
                level = 0.0;
            }
            break;
        }
        if (stage == GateStage::Attack || stage == GateStage::Decay || stage == GateStage::Release) {
            position += 1;
            level = start + (target - start) * position / length;
        }

        for (int c = 0; c < OutChannels; ++c)
            out[k * OutChannels + c] = static_cast<float>(x[InputChannelOf(c, InChannels)] * level);
    }
    state = Envelope{stage, position, length, start, target, level};
    envelopeDetector = env;
    return bits;
}

using RunFrames = uint8_t (*)(const GateSettings&, Envelope&, double&, const float*, float*, int);

template <int OutChannels> RunFrames pick(int inChannels, bool silent) {
    if (inChannels == 1) return silent ? &runFrames<1, 0, OutChannels> : &runFrames<1, 1, OutChannels>;
    return silent ? &runFrames<2, 0, OutChannels> : &runFrames<2, 2, OutChannels>;
}

} // namespace

bool GateDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    (void)sampleRateHz; // the lengths come with the settings
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    restartEnvelope();
    m_prepared = true;
    return true;
}

void GateDsp::restartEnvelope() {
    m_stage = GateStage::Idle;
    m_position = 0;
    m_length = 1.0;
    m_start = m_target = m_level = 0.0;
}

void GateDsp::reset() {
    restartEnvelope();
    m_env = 0.0;
}

void GateDsp::setOutChannels(int outChannels) {
    if (outChannels == 1 || outChannels == 2) m_outChannels = outChannels;
}

void GateDsp::configure(const GateSettings& settings) {
    m_settings = settings;
    const GateSettings& s = m_settings;
    switch (m_stage) {
    case GateStage::Attack:
        m_length = s.attackLen;
        m_start = 0.0;
        m_target = s.outGain;
        break;
    case GateStage::Decay:
        m_length = s.decayLen;
        m_start = s.outGain;
        m_target = s.sustainGain;
        break;
    case GateStage::Sustain:
        m_level = s.sustainGain;
        break;
    case GateStage::Release:
        m_length = s.releaseLen;
        m_start = s.sustainGain;
        m_target = 0.0;
        break;
    case GateStage::Idle:
        break;
    }
}

void GateDsp::process(const float* in, float* out, int frames) {
    static const float kSilentFrame[2] = {0.0f, 0.0f};
    const bool silent = in == nullptr;
    const RunFrames run = m_outChannels == 1 ? pick<1>(m_inChannels, silent) : pick<2>(m_inChannels, silent);
    Envelope e{m_stage, m_position, m_length, m_start, m_target, m_level};
    const uint8_t bits = frames > 0 ? run(m_settings, e, m_env, silent ? kSilentFrame : in, out, frames) : 0;
    m_stage = e.stage;
    m_position = e.position;
    m_length = e.length;
    m_start = e.start;
    m_target = e.target;
    m_level = e.level;
    m_lights.addBlock(bits);
}
