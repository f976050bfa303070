// An effect's whole settings record moving from the settings in use to new ones, for a DSP that
// gets its settings as one record (configure) and rides some of its fields: the gains, mixes,
// delay times and coefficients a user moves while audio plays. The effect says which fields move
// and how, with two free functions found by argument-dependent lookup:
//   Settings Blend(const Settings& from, const Settings& to, double t)
//       `to` with each field that glides at from + (to - from) t (0 < t < 1), every other field
//       as `to` has it (a switch or a choice changes at once);
//   bool Glides(const Settings& from, const Settings& to)
//       whether a field that glides differs (else the new settings apply at once).
// At rest inUse() is the target record itself, so a DSP at rest runs exactly as without it.
// Nothing here allocates or locks.
#pragma once

#include <cmath>

#include "glide.h"

template <class Settings> class SettingsGlide {
public:
    // At rest on `settings` at once: a new stream, or settings with no audio before them.
    void jump(const Settings& settings) {
        m_to = settings;
        m_t.jump(1.0);
        m_queued = false;
    }
    // From the settings in use to `settings` over `frames` frames, when a field that glides
    // differs from the one in use; at once otherwise. A move under way restarts from where it is.
    void moveTo(const Settings& settings, int frames) {
        m_queued = false;
        if (!Glides(inUse(), settings)) {
            jump(settings);
            return;
        }
        start(inUse(), settings, frames);
    }
    // As moveTo, but a move under way ends first and the new one starts from its target: for
    // fields whose in-between state cannot be a move's start (two read points of a crossfade).
    void queue(const Settings& settings, int frames) {
        if (!moving()) {
            moveTo(settings, frames);
            return;
        }
        m_next = settings;
        m_nextFrames = frames;
        m_queued = true;
    }
    bool moving() const { return m_t.moving(); }
    // `frames` frames on; a queued move starts where the one under way ends.
    void advance(int frames) {
        m_t.advance(frames);
        if (!m_t.moving() && m_queued) moveTo(m_next, m_nextFrames);
    }
    // The settings in use now.
    Settings inUse() const { return moving() ? Blend(m_from, m_to, m_t.value()) : m_to; }
    // The move's two ends and how far along it is (0 to 1; 1 at rest).
    const Settings& from() const { return m_from; }
    const Settings& target() const { return m_to; }
    double progress() const { return m_t.value(); }

private:
    void start(const Settings& from, const Settings& to, int frames) {
        m_from = from;
        m_to = to;
        m_t.jump(0.0);
        m_t.moveTo(1.0, frames);
        if (!m_t.moving()) m_from = m_to;
    }

    Settings m_from{};
    Settings m_to{};
    Settings m_next{};
    int m_nextFrames = 0;
    bool m_queued = false;
    Glide m_t;
};

// The value a field takes at t of its way from `from` to `to`.
inline double Between(double from, double to, double t) {
    return from + (to - from) * t;
}

// The same for a field heard on a ratio scale (a frequency, a Q; both ends above 0): from (to /
// from)^t, so that each stretch of the move covers the same number of octaves.
inline double BetweenRatio(double from, double to, double t) {
    return from * std::pow(to / from, t);
}

// t eased in and out, 3 t^2 - 2 t^3 (0 and 1 to the bit at the ends): a field whose rate of change
// is heard starts and ends its move at rest, as a delay whose glide bends the pitch, which a
// sudden start or stop of the bend would splatter.
inline double Eased(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// The glide as a DSP's configure, glideTo, reset and process use it, for a DSP that runs its block
// routine on one settings record (its m_settings) and can be handed that record frame by frame:
//   configure  use(ride.jump(settings)): the settings at once;
//   glideTo    use(ride.glide(settings, frames)): the settings to use now, on a move of `frames`
//              frames to `settings` after audio since the last rest, at once before any;
//   reset      if (ride.rest()) use(ride.target()): back at rest on the target, a new stream;
//   process    ride.run(frames, use, block): block(first, count) over the frames, a frame at a
//              time while moving with use(settings in use) before each, in one call at rest.
template <class Settings> class SettingsRide {
public:
    const Settings& jump(const Settings& settings) {
        m_glide.jump(settings);
        return m_glide.target();
    }
    const Settings& glide(const Settings& settings, int frames) {
        if (!m_streamed) return jump(settings);
        m_glide.moveTo(settings, frames);
        m_inUse = m_glide.inUse();
        return m_inUse;
    }
    // True when it stopped a move: the DSP then takes target() as it is.
    bool rest() {
        const bool stopped = m_glide.moving();
        m_glide.jump(m_glide.target());
        m_streamed = false;
        return stopped;
    }
    const Settings& target() const { return m_glide.target(); }
    bool moving() const { return m_glide.moving(); }
    template <class Use, class Block> void run(int frames, Use use, Block block) {
        m_streamed = true;
        RunGliding(
            frames, 1, [this] { return m_glide.moving(); },
            [&] {
                m_inUse = m_glide.inUse();
                use(m_inUse);
            },
            block, [this](int n) { m_glide.advance(n); });
    }

private:
    SettingsGlide<Settings> m_glide;
    Settings m_inUse{};
    bool m_streamed = false;
};
