// The parts of the DSP concept (framework/params/dsp_effect.h) that every effect's DSP answers
// alike, for a DSP to inherit rather than write again:
//   DspStream<Settings>       the channel counts of the stream and the settings last configured;
//   FixedDspStream<Settings>  the same for a DSP whose whole state is in the object (it takes no
//                             memory): prepared from prepare to release;
//   NoTail                    the tail of a DSP that rings for nothing after its input;
//   RingingDspStream<Settings> DspStream with the tail of a DSP that rings for its settings'
//                             tailFrames after its input (a TailCounter counts it).
// A DSP still gives prepare, reset, configure and process, and a setOutChannels of its own where a
// change of the output count moves state (it hides the one here). Nothing here allocates or locks.
#pragma once

#include <cstdint>

#include "tail_counter.h"

template <class Settings> class DspStream {
public:
    // The counts prepare was given (2 and 2 before the first), the output's as setOutChannels
    // left it.
    int inChannels() const { return m_inChannels; }
    int outChannels() const { return m_outChannels; }
    // The output follows the input; a host may still hand a different count, taken as it is when
    // it is 1 or 2 (no state moves).
    void setOutChannels(int outChannels) {
        if (outChannels == 1 || outChannels == 2) m_outChannels = outChannels;
    }
    const Settings& settings() const { return m_settings; }

protected:
    DspStream() = default;
    // A DSP whose settings before the first configure are not the value-initialised ones.
    explicit DspStream(const Settings& initial) : m_settings(initial) {}

    Settings m_settings{};
    int m_inChannels = 2;
    int m_outChannels = 2;
};

template <class Settings> class FixedDspStream : public DspStream<Settings> {
public:
    void release() { m_prepared = false; }
    bool prepared() const { return m_prepared; }

protected:
    using DspStream<Settings>::DspStream;

    bool m_prepared = false;
};

class NoTail {
public:
    void armTail() {}
    int64_t tailLeft() const { return 0; }
    int takeTail(int) { return 0; }
};

template <class Settings> class RingingDspStream : public DspStream<Settings> {
public:
    // The tail of the settings configured last; a new configure leaves the count as it is.
    void armTail() { m_tail.arm(this->m_settings.tailFrames); }
    int64_t tailLeft() const { return m_tail.left(); }
    int takeTail(int frames) { return m_tail.take(frames); }

protected:
    TailCounter m_tail;
};
