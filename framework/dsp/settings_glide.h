// An effect's whole settings record moving from the settings in use to new ones, for a DSP that
// gets its settings as one record (configure) and rides some of its fields: the gains, mixes,
// delay times and coefficients a user moves while audio plays. The effect names those fields once,
// in a specialisation of GlidingFields (below), which both the blend of two records and the check
// for a move read. At rest inUse() is the target record itself, so a DSP at rest runs exactly as
// without it. Nothing here allocates or locks.
#pragma once

#include <cmath>
#include <cstddef>
#include <type_traits>

#include "glide.h"

// The value a field takes at t of its way from `from` to `to`.
inline double Between(double from, double to, double t) {
    return from + (to - from) * t;
}

// t eased in and out, 3 t^2 - 2 t^3 (0 and 1 to the bit at the ends): a field whose rate of change
// is heard starts and ends its move at rest, as a delay whose glide bends the pitch, which a
// sudden start or stop of the bend would splatter.
inline double Eased(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// Between for a field heard on a ratio scale (a frequency, a Q; both ends above 0): from (to /
// from)^t, so that each stretch of the move covers the same number of octaves.
inline double BetweenRatio(double from, double to, double t) {
    return from * std::pow(to / from, t);
}

// Whether a field's two ends differ (a type without != gives its own overload, as a biquad section).
template <class T> bool Differ(const T& a, const T& b) {
    return a != b;
}

// The fields of Settings that glide, said once by the effect:
//   template <> struct GlidingFields<Settings> {
//       template <class Fields> static void visit(Fields& f) { f.line(&Settings::gain); ... }
//   };
// Each call names members (a member of a base record too); an array member stands for each of its
// elements, and in(&Settings::part) names the members of a nested record (or of each record of
// an array of them):
//   line(m...)        from + (to - from) t: gains, mixes, coefficients (a biquad section's five);
//   eased(m...)       the same at Eased(t): a delay whose glide bends the pitch;
//   crossfaded(m...)  a change is a move, but the record in between keeps the target's: the DSP
//                     reads both ends itself (a delay's two read points);
//   kept(m...)        the same at both ends, or the new settings apply at once (a count, a shape).
// Every other field is the target's at once (a switch or a choice changes at once).
template <class Settings> struct GlidingFields;

namespace glide_detail {

struct Line {};
struct EasedLine {};
struct Crossfade {};
struct Kept {};

// Each element of an array value, or the value itself.
template <class Op, class Kind, class O, class V>
void EachValue(Op& op, Kind kind, O& out, const V& from, const V& to) {
    if constexpr (std::is_array_v<V>) {
        for (std::size_t i = 0; i < std::extent_v<V>; ++i)
            EachValue(op, kind, out[i], from[i], to[i]);
    } else {
        op(kind, out, from, to);
    }
}

// Member m of the record, or of each record of an array of them.
template <class Op, class Kind, class O, class R, class M>
void EachMember(Op& op, Kind kind, O& out, const R& from, const R& to, M m) {
    if constexpr (std::is_array_v<R>) {
        for (std::size_t i = 0; i < std::extent_v<R>; ++i)
            EachMember(op, kind, out[i], from[i], to[i], m);
    } else {
        EachValue(op, kind, out.*m, from.*m, to.*m);
    }
}

// A record's fields as GlidingFields names them, handed to Op: the record in between is written
// (O = R) or only read (O = const R).
template <class Op, class O, class R> class Fields {
public:
    Fields(Op& op, O& out, const R& from, const R& to) : m_op(op), m_out(out), m_from(from), m_to(to) {}
    template <class... M> Fields& line(M... m) { return each(Line{}, m...); }
    template <class... M> Fields& eased(M... m) { return each(EasedLine{}, m...); }
    template <class... M> Fields& crossfaded(M... m) { return each(Crossfade{}, m...); }
    template <class... M> Fields& kept(M... m) { return each(Kept{}, m...); }
    template <class P> auto in(P part) {
        using Part = std::remove_cv_t<std::remove_reference_t<decltype(m_from.*part)>>;
        using Out = std::conditional_t<std::is_const_v<O>, const Part, Part>;
        return Fields<Op, Out, Part>(m_op, m_out.*part, m_from.*part, m_to.*part);
    }

private:
    template <class Kind, class... M> Fields& each(Kind kind, M... m) {
        (EachMember(m_op, kind, m_out, m_from, m_to, m), ...);
        return *this;
    }

    Op& m_op;
    O& m_out;
    const R& m_from;
    const R& m_to;
};

struct BlendOp {
    double t, eased;
    template <class V> void operator()(Line, V& out, const V& from, const V& to) const {
        out = Between(from, to, t);
    }
    template <class V> void operator()(EasedLine, V& out, const V& from, const V& to) const {
        out = Between(from, to, eased);
    }
    template <class Kind, class V> void operator()(Kind, V&, const V&, const V&) const {}
};

struct DifferOp {
    bool differ = false;
    bool kept = true;
    template <class Kind, class V> void operator()(Kind, const V&, const V& from, const V& to) {
        if (std::is_same_v<Kind, Kept>)
            kept = kept && !Differ(from, to);
        else
            differ = differ || Differ(from, to);
    }
};

} // namespace glide_detail

// `to` with each field that glides at its point t of the way from `from` (0 < t < 1).
template <class Settings> Settings Blend(const Settings& from, const Settings& to, double t) {
    Settings s = to;
    glide_detail::BlendOp op{t, Eased(t)};
    glide_detail::Fields<glide_detail::BlendOp, Settings, Settings> fields(op, s, from, to);
    GlidingFields<Settings>::visit(fields);
    return s;
}

// Whether a field that glides differs while every kept one is the same (else the new settings
// apply at once).
template <class Settings> bool Glides(const Settings& from, const Settings& to) {
    glide_detail::DifferOp op;
    glide_detail::Fields<glide_detail::DifferOp, const Settings, Settings> fields(op, from, from, to);
    GlidingFields<Settings>::visit(fields);
    return op.kept && op.differ;
}

// A record moving between two settings, read through Blend and Glides (a DSP whose record has no
// GlidingFields writes its own two, found by argument-dependent lookup).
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
    // Where the glide comes to rest once every move has run: the queued settings, or the target.
    const Settings& latest() const { return m_queued ? m_next : m_to; }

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

// The glide as a DSP's configure, glideTo, reset and process use it, for a DSP that runs its block
// routine on one settings record (its m_settings) and can be handed that record frame by frame:
//   configure  use(ride.jump(settings)): the settings at once;
//   glideTo    use(ride.glide(settings, frames)): the settings to use now, on a move of `frames`
//              frames to `settings` after audio since the last rest, at once before any;
//              ride.queue(settings, frames) in its place where a move under way must end first;
//   reset      if (ride.rest()) use(ride.target()): back at rest on the target, a new stream;
//   process    ride.run(frames, use, block): block(first, count) over the frames, a frame at a
//              time while moving with use(settings in use) before each, in one call at rest;
//              ride.run(frames, use, block, piece): `piece` frames at a time while moving.
template <class Settings> class SettingsRide {
public:
    const Settings& jump(const Settings& settings) {
        m_glide.jump(settings);
        return m_glide.target();
    }
    const Settings& glide(const Settings& settings, int frames) { return move(settings, frames, false); }
    // As glide, but a move under way ends first and the new one starts from its target
    // (SettingsGlide::queue): for a DSP whose in-between settings cannot be a move's start.
    const Settings& queue(const Settings& settings, int frames) { return move(settings, frames, true); }
    // True when it stopped a move: the DSP then takes target() as it is, the queued settings
    // where a move waited.
    bool rest() {
        const bool stopped = m_glide.moving();
        m_glide.jump(m_glide.latest());
        m_streamed = false;
        return stopped;
    }
    const Settings& target() const { return m_glide.target(); }
    bool moving() const { return m_glide.moving(); }
    template <class Use, class Block> void run(int frames, Use use, Block block, int piece = 1) {
        m_streamed = true;
        RunGliding(
            frames, piece, [this] { return m_glide.moving(); },
            [&] {
                m_inUse = m_glide.inUse();
                use(m_inUse);
            },
            block, [this](int n) { m_glide.advance(n); });
    }

private:
    const Settings& move(const Settings& settings, int frames, bool afterTheMoveUnderWay) {
        if (!m_streamed) return jump(settings);
        if (afterTheMoveUnderWay)
            m_glide.queue(settings, frames);
        else
            m_glide.moveTo(settings, frames);
        m_inUse = m_glide.inUse();
        return m_inUse;
    }

    SettingsGlide<Settings> m_glide;
    Settings m_inUse{};
    bool m_streamed = false;
};
