// The chorus's derive step: everything the per-frame loop uses, from one program snapshot and the
// sample rate, through the rows' mappings. Pure: no lock, no allocation, no state.
#pragma once

#include <cstdint>

#include "chorus_program.h"

// Voices come in two kinds. Channel voices (one for an odd voice count, two for an even one) run
// in each output channel on its own line, channel 1's LFO ahead of channel 0's by the phase lead.
// Panned voices (a pair with three and four voices) read both lines at one delay with one LFO and
// are panned apart by the angle Width sets.
struct ChorusSettings {
    double sampleRateHz;
    int lineFrames;    // each channel's line: ceil(fs * 0.3), 300 ms
    int voiceCount;    // 1..4
    int channelVoices; // 1 or 2
    int pannedVoices;  // 0 or 2
    double dryGain;    // g (1 - mix)
    double modDepth;   // sweep depth of every voice in frames
    // Channel voices: LFO advance per frame (radians), base delay in frames, channel 1's lead.
    double channelIncrement[2];
    double channelDelay[2];
    double channelPhase[2];
    // Panned voices: LFO advance per frame, base delay in frames.
    double pannedIncrement[2];
    double pannedDelay[2];
    // Per output channel: panned voice 0, panned voice 1, channel voice 0, channel voice 1.
    double gains[2][4];
    // Frames after the end of the stream until the longest voice's deepest read has passed:
    // floor(longest base delay + kSinePolynomialPeak * modDepth) + 1, at most 60 s; 0 when the
    // voices are silent (sweep_tail.h).
    int64_t tailFrames;
};

// Every word is clamped (NaN-safe) before use; sampleRateHz <= 0 means 44100.
ChorusSettings Derive(const ChorusProgram& program, double sampleRateHz);

namespace chorus {

// The line length for a sample rate: ceil(fs * 3.0 * 0.1) in double (13230 frames at 44.1 kHz),
// at least two frames. The longest read, 1.3 * 200 ms plus the deepest sweep and one frame, lies
// inside it at every rate above 30 Hz.
int LineFrames(double sampleRateHz);

// The voice table: for a voice count, the spread factors of the LFO rate and the base delay of
// each voice (the faster LFO of a pair goes with the shorter delay).
struct VoiceSpread {
    double rate;
    double delay;
};
struct VoiceTable {
    int channelVoices;
    int pannedVoices;
    VoiceSpread channel[2];
    VoiceSpread panned[2];
};
const VoiceTable& VoicesFor(int voiceCount);

} // namespace chorus
