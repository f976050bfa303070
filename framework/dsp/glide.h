// The settings a user rides while audio plays (a gain, a mix, a delay time, a coefficient) move
// from the value in use to the new one over a fixed time instead of jumping, which clicks:
//   Glide          one value moving linearly to its target, one step a frame;
//   GlideFrames    a glide's time in frames at a sample rate;
//   RunGliding     a block cut into pieces while something glides, the values in use set before
//                  each piece, and run whole while nothing does.
// At rest the value in use is the target itself, to the bit, so a DSP whose glides rest runs
// exactly as it would without them. Nothing here allocates or locks.
#pragma once

#include <cmath>

class Glide {
public:
    // At rest at `value` at once: a new stream, or settings with no audio before them.
    void jump(double value) {
        m_value = m_target = value;
        m_left = 0;
    }
    // From the value in use to `target` over `frames` frames; at once for frames <= 0. A target
    // the glide is already at, or on its way to, leaves it as it is.
    void moveTo(double target, int frames) {
        if (target == m_target) return;
        if (frames <= 0) {
            jump(target);
            return;
        }
        m_target = target;
        m_left = frames;
        m_step = (target - m_value) / frames;
    }
    bool moving() const { return m_left > 0; }
    // The value in use: after k of a move's n frames from a to b, b - (b - a) (n - k) / n.
    double value() const { return m_value; }
    double target() const { return m_target; }
    // `frames` frames on.
    void advance(int frames) {
        if (m_left <= 0) return;
        if (frames >= m_left) {
            m_value = m_target;
            m_left = 0;
            return;
        }
        m_left -= frames;
        m_value = m_target - m_step * m_left;
    }

private:
    double m_value = 0.0;
    double m_target = 0.0;
    double m_step = 0.0;
    int m_left = 0;
};

// How long a ridden setting (a gain, a mix, a delay time, a coefficient) takes to reach a new
// value: the spacing of the steps of a fader dragged by hand, so a drag's moves join end to end.
constexpr double kRideSeconds = 0.020;

// `seconds` at `sampleRateHz` in whole frames, at least one.
inline int GlideFrames(double seconds, double sampleRateHz) {
    const double frames = std::floor(seconds * sampleRateHz + 0.5);
    return frames < 1.0 ? 1 : frames > 1e9 ? 1000000000 : static_cast<int>(frames);
}

// Streams `frames` frames through block(first, count). While moving() holds, in pieces of at most
// `piece` frames (the one in which the move ends runs whole on the values set before it): apply()
// sets the values in use before each piece and advance(count) moves them on after it; apply()
// once more where the move has ended, so the rest runs, in one call, on the targets themselves.
template <class Moving, class Apply, class Block, class Advance>
void RunGliding(int frames, int piece, Moving moving, Apply apply, Block block, Advance advance) {
    int done = 0;
    while (done < frames) {
        if (!moving()) {
            block(done, frames - done);
            return;
        }
        const int n = piece < frames - done ? piece : frames - done;
        apply();
        block(done, n);
        advance(n);
        done += n;
        if (!moving()) apply();
    }
}
