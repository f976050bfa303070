// The lines of a delay whose feedback path runs through a tone filter (tone_sections.h): one ring
// per output channel, walked together, and the states of each channel's two sections in
// processing order. For a DSP to inherit beside its DspStream (dsp_stream.h): it answers release
// and prepared of the DSP concept, and gives the DSP's prepare, reset and setOutChannels their
// part. No call here but allocateLines takes memory.
#pragma once

#include "biquad.h"
#include "delay_line.h"

class TonedLines {
public:
    void release() {
        m_line[0].release();
        m_line[1].release();
    }
    bool prepared() const { return m_line[0].allocated(); }

protected:
    // Both rings of `frames` floats, cleared; false, with nothing held, when out of memory.
    bool allocateLines(int frames) {
        release();
        if (m_line[0].allocate(frames) && m_line[1].allocate(frames)) return true;
        release();
        return false;
    }
    // Both rings and every section state back to silence.
    void clearLines() {
        m_line[0].clear();
        m_line[1].clear();
        for (auto& channel : m_state)
            for (BiquadState& st : channel)
                st = BiquadState{};
    }
    // The output count after a change to `outChannels` from `current` with `inChannels` of input:
    // a count other than 1 or 2 is ignored; widening the output of a mono input gives channel 1
    // channel 0's ring and states, so what is under way sounds on both sides.
    int followOutChannels(int inChannels, int current, int outChannels) {
        if (outChannels < 1 || outChannels > 2 || outChannels == current) return current;
        if (outChannels == 2 && inChannels == 1) {
            m_line[1].copyFrom(m_line[0]);
            for (int k = 0; k < 2; ++k)
                m_state[1][k] = m_state[0][k];
        }
        return outChannels;
    }

    DelayLine m_line[2];
    // One state per cascade place and channel: the high-pass (when on) first.
    BiquadState m_state[2][2] = {};
};
