// A ring of floats written at a position that runs downwards and wraps from 0 to the last index,
// so the sample written d frames ago lies d positions after the write position. Allocated and
// cleared by `allocate` (the streaming set-up), freed by `release` and the destructor.
#pragma once

#include <cstring>
#include <new>

class DelayLine {
public:
    DelayLine() = default;
    ~DelayLine() { release(); }
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    // Allocates `frames` cleared samples (frames >= 1); false (and nothing held) when out of memory.
    bool allocate(int frames) {
        release();
        if (frames < 1) return false;
        m_buffer = new (std::nothrow) float[static_cast<size_t>(frames)];
        if (!m_buffer) return false;
        m_length = frames;
        clear();
        return true;
    }
    void release() {
        delete[] m_buffer;
        m_buffer = nullptr;
        m_length = 0;
        m_write = 0;
    }
    void clear() {
        if (m_buffer) memset(m_buffer, 0, sizeof(float) * static_cast<size_t>(m_length));
        m_write = 0;
    }
    // Takes over another line's contents and write position (same length; otherwise nothing).
    // A bounded copy with no allocation: callable on the streaming thread.
    void copyFrom(const DelayLine& other) {
        if (!m_buffer || !other.m_buffer || other.m_length != m_length) return;
        memcpy(m_buffer, other.m_buffer, sizeof(float) * static_cast<size_t>(m_length));
        m_write = other.m_write;
    }
    bool allocated() const { return m_buffer != nullptr; }
    int length() const { return m_length; }
    int writePosition() const { return m_write; }

    // Position of the sample written `framesAgo` (1..length) frames ago.
    int readPosition(int framesAgo) const {
        int r = m_write + framesAgo;
        if (r >= m_length) r -= m_length;
        return r;
    }
    // The sample written `framesAgo` frames ago (1..length; length reads the sample about to be
    // overwritten). Read before `write` within a frame.
    float read(int framesAgo) const { return m_buffer[readPosition(framesAgo)]; }
    // The line `framesAgo` frames ago between whole frames (1 <= framesAgo, floor(framesAgo) + 1 <=
    // length): the samples floor(framesAgo) and floor(framesAgo) + 1 frames ago mixed linearly,
    // (1 - f) and f with f the fraction. Read before `write` within a frame.
    double readInterpolated(double framesAgo) const {
        const int whole = static_cast<int>(framesAgo); // floor: framesAgo is positive
        const double f = framesAgo - whole;
        int r = m_write + whole;
        if (r >= m_length) r -= m_length;
        int r2 = r + 1;
        if (r2 >= m_length) r2 -= m_length;
        return (1.0 - f) * m_buffer[r] + f * m_buffer[r2];
    }
    void write(float v) { m_buffer[m_write] = v; }
    // Moves the write position down by one frame.
    void advance() { m_write = m_write == 0 ? m_length - 1 : m_write - 1; }
    // Moves it down by `frames` (0..length) at once, for a block routine that walks the samples
    // itself between two wraps (data()[writePosition() - k] is written k frames from now).
    void advance(int frames) {
        m_write -= frames;
        if (m_write < 0) m_write += m_length;
    }
    float* data() { return m_buffer; }

private:
    float* m_buffer = nullptr;
    int m_length = 0;
    int m_write = 0;
};
