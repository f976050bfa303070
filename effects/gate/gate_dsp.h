// The noise gate's signal processing: a peak detector over all input channels drives a five-stage
// envelope (idle, attack, decay, sustain, release) whose linear level multiplies every channel.
// The stages that ran are kept for the page's lights. Settings in (gate_derive.h), interleaved
// float buffers through.
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp_stream.h"
#include "gate_derive.h"
#include "gliding_dsp.h"

enum class GateStage : int { Idle = 0, Attack = 1, Decay = 2, Sustain = 3, Release = 4 };

// Which stages ran, for a page that polls them. The streaming thread adds each block's stages;
// once a reader has looked, the next block starts the record afresh, so a reader polling every
// 20 ms sees every stage since its previous poll. Relaxed atomics: a value is at worst one block
// late, never torn.
class GateStageLights {
public:
    // Bits of a block's stages: 1 << (stage - 1) for attack .. release.
    static constexpr uint8_t Bit(GateStage s) {
        return static_cast<uint8_t>(1u << (static_cast<int>(s) - 1));
    }

    // Streaming thread, once per block.
    void addBlock(uint8_t blockBits) {
        const bool read = m_read.load(std::memory_order_relaxed);
        const uint8_t held = m_bits.load(std::memory_order_relaxed);
        m_bits.store(read ? blockBits : static_cast<uint8_t>(held | blockBits), std::memory_order_relaxed);
        m_read.store(false, std::memory_order_relaxed);
    }
    // Any thread: whether `stage` (attack .. release) is lit; marks the record as read.
    bool read(GateStage stage) {
        const bool lit = (m_bits.load(std::memory_order_relaxed) & Bit(stage)) != 0;
        m_read.store(true, std::memory_order_relaxed);
        return lit;
    }
    // The held bits without marking them read (tests).
    uint8_t bits() const { return m_bits.load(std::memory_order_relaxed); }

private:
    std::atomic<uint8_t> m_bits{0};
    std::atomic<bool> m_read{false};
};

// A move of the Gain, the Volume or the Sustain while audio plays takes kRideSeconds: the levels the
// envelope reaches glide.
template <> struct GlidingFields<GateSettings> {
    template <class Fields> static void visit(Fields& f) {
        f.line(&GateSettings::outGain, &GateSettings::sustainGain);
    }
};

class GateDsp : public FixedDspStream<GateSettings>, public NoTail, public GlidingDsp<GateDsp, GateSettings> {
public:
    // Streaming set-up: the envelope starts idle at level 0; the detector keeps its value from an
    // earlier stream. Channel counts 1 or 2. Nothing is allocated.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    // The state of a new gate's first stream (a flush while streaming): the envelope idle at 0 as
    // prepare leaves it, and the detector at 0, where a restart keeps it. No allocation.
    void reset();

    // The envelope and detector (tests and the page's lights).
    GateStage stage() const { return m_stage; }
    double level() const { return m_level; }
    double detector() const { return m_env; }
    GateStageLights& lights() { return m_lights; }
    const GateStageLights& lights() const { return m_lights; }

    // The running envelope segment, shared with the per-frame loop: level = start + (target -
    // start) * position / length; origin is the level the segment began at (start, until a
    // change of settings re-bases the ramp on the level reached).
    struct Envelope {
        GateStage stage;
        int position;
        double length, start, target, level, origin;
    };

private:
    friend class GlidingDsp<GateDsp, GateSettings>;

    // New settings. A running attack, decay or release whose segment they change goes on from the
    // level it has reached towards its new target, in steps no larger than those of its new
    // segment from end to end (an attack from 0 or the level a release was cut short at to
    // outGain in attackLen, a decay from outGain to sustainGain in decayLen, a release from the
    // level it began at to 0 in releaseLen); a segment with no change of level between its ends
    // takes its whole new length. So a change while the gate opens or closes never steps the
    // gain. The sustain level follows sustainGain at once. A change that leaves the running
    // segment as it was leaves it untouched.
    void use(const GateSettings& settings);
    // `frames` interleaved frames: in has inChannels per frame (nullptr = silence), out has
    // outChannels. Output channel c takes input channel InputChannelOf(c, inChannels()). No
    // allocation, no lock, no transcendental call.
    void processBlock(const float* in, float* out, int frames);
    // A segment from end to end under some settings.
    struct Ramp {
        double from, to, frames;
    };
    static Ramp RampOf(GateStage stage, const GateSettings& settings, double origin);
    // The envelope idle at level 0 (the detector stays).
    void restartEnvelope();

    GateStage m_stage = GateStage::Idle;
    int m_position = 0;
    double m_length = 1.0, m_start = 0.0, m_target = 0.0, m_level = 0.0, m_origin = 0.0;
    double m_env = 0.0;
    GateStageLights m_lights;
};
