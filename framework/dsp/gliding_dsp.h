// The configure, glideTo and process of a DSP that runs its block routine on one settings record
// and rides it (SettingsRide, settings_glide.h), for the DSP to inherit beside its DspStream:
//   class GateDsp : public FixedDspStream<GateSettings>, public GlidingDsp<GateDsp, GateSettings>
// The DSP gives, reachable from here (`friend GlidingDsp<...>` where they are private):
//   void use(const Settings&)                          the settings in use from now on: new ones at
//                                                      once, or each frame of a move;
//   void processBlock(const float* in, float* out, int frames)
//                                                      its block routine on the settings in use
//                                                      (in: inChannels() per frame or nullptr);
//   int glideFrames(const Settings&)                   optional: a move's length, where it is not
//                                                      kRideSeconds at the settings' sampleRateHz;
//   void useInMove(const Settings&)                    optional: use() for each frame of a move and
//                                                      where it ends, where that takes more;
//   int glidePiece()                                   optional: frames a move runs on one settings
//                                                      record (1: each frame its own), for fields
//                                                      whose steps are inaudible at that spacing;
// and its reset calls restGlide() once its own state is back. Nothing here allocates or locks.
#pragma once

#include "settings_glide.h"

template <class Dsp, class Settings> class GlidingDsp {
public:
    // New settings at once.
    void configure(const Settings& settings) { self().use(m_ride.jump(settings)); }
    // Settings of a program changed while streaming: what glides moves there from the settings in
    // use (at once before any audio since prepare or reset).
    void glideTo(const Settings& settings) {
        self().use(m_ride.glide(settings, self().glideFrames(settings)));
    }
    // `frames` interleaved frames through processBlock: in one call at rest, a frame (or
    // glidePiece() frames) at a time while a move runs.
    void process(const float* in, float* out, int frames) {
        Dsp& dsp = self();
        m_ride.run(
            frames, [&dsp](const Settings& s) { dsp.useInMove(s); },
            [&](int first, int n) {
                dsp.processBlock(in ? in + first * dsp.inChannels() : nullptr,
                                 out + first * dsp.outChannels(), n);
            },
            dsp.glidePiece());
    }

protected:
    int glideFrames(const Settings& settings) const {
        return GlideFrames(kRideSeconds, settings.sampleRateHz);
    }
    void useInMove(const Settings& settings) { self().use(settings); }
    int glidePiece() const { return 1; }
    // Back at rest on the target (reset: a new stream), the DSP handed it when a move stopped.
    void restGlide() {
        if (m_ride.rest()) self().use(m_ride.target());
    }

    SettingsRide<Settings> m_ride;

private:
    Dsp& self() { return static_cast<Dsp&>(*this); }
};
