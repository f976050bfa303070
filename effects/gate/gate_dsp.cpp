#include "gate_dsp.h"

#include <cmath>

#include "channel_map.h"

namespace {

// The longest a re-based ramp runs: the longest segment a time parameter gives.
constexpr double kLongestRamp = static_cast<double>(1 << 30);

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
    double origin = state.origin;
    double env = envelopeDetector;
    uint8_t bits = 0;
    auto begin = [&](GateStage next, double len, double from, double to) {
        stage = next;
        length = len;
        start = origin = from;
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
    state = Envelope{stage, position, length, start, target, level, origin};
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
    m_start = m_target = m_level = m_origin = 0.0;
}

void GateDsp::reset() {
    restartEnvelope();
    m_env = 0.0;
    restGlide();
}

GateDsp::Ramp GateDsp::RampOf(GateStage stage, const GateSettings& s, double origin) {
    switch (stage) {
    case GateStage::Attack:
        return {origin, s.outGain, static_cast<double>(s.attackLen)};
    case GateStage::Decay:
        return {s.outGain, s.sustainGain, static_cast<double>(s.decayLen)};
    default:
        return {origin, 0.0, static_cast<double>(s.releaseLen)};
    }
}

void GateDsp::use(const GateSettings& settings) {
    const GateSettings before = m_settings;
    m_settings = settings;
    switch (m_stage) {
    case GateStage::Idle:
        break;
    case GateStage::Sustain:
        m_level = m_settings.sustainGain;
        break;
    default: {
        const Ramp was = RampOf(m_stage, before, m_origin), now = RampOf(m_stage, m_settings, m_origin);
        if (now.from == was.from && now.to == was.to && now.frames == was.frames) break;
        // The ramp goes on from the level reached, towards its new target, at most as fast as its
        // new segment runs from end to end (a flat one takes its whole new length).
        const double distance = std::fabs(now.to - m_level);
        const double step = std::fabs(now.to - now.from) / now.frames;
        const double frames = step > 0.0 ? std::ceil(distance / step) : now.frames;
        m_start = m_level;
        m_target = now.to;
        m_length = frames >= 1.0 ? (frames <= kLongestRamp ? frames : kLongestRamp) : 1.0;
        m_position = 0;
        break;
    }
    }
}

void GateDsp::processBlock(const float* in, float* out, int frames) {
    static const float kSilentFrame[2] = {0.0f, 0.0f};
    const bool silent = in == nullptr;
    const RunFrames run = m_outChannels == 1 ? pick<1>(m_inChannels, silent) : pick<2>(m_inChannels, silent);
    Envelope e{m_stage, m_position, m_length, m_start, m_target, m_level, m_origin};
    const uint8_t bits = frames > 0 ? run(m_settings, e, m_env, silent ? kSilentFrame : in, out, frames) : 0;
    m_stage = e.stage;
    m_position = e.position;
    m_length = e.length;
    m_start = e.start;
    m_target = e.target;
    m_level = e.level;
    m_origin = e.origin;
    m_lights.addBlock(bits);
}
