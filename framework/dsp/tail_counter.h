// The frames an effect still rings for after the end of the stream. The effect's DSP arms it with
// the tail of its current settings; the block adapter re-arms it at every input block and takes
// from it in the tail calls.
#pragma once

#include <cstdint>

class TailCounter {
public:
    void arm(int64_t frames) { m_left = frames > 0 ? frames : 0; }
    // Takes up to `frames` off the counter; returns how many were taken.
    int take(int frames) {
        const int64_t n = frames < m_left ? frames : m_left;
        if (n <= 0) return 0;
        m_left -= n;
        return static_cast<int>(n);
    }
    int64_t left() const { return m_left; }

private:
    int64_t m_left = 0;
};
