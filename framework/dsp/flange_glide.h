// What of a flanger's loop (flange_sweep.h) glides while a user rides it: the gains, the feedback
// the centre delay (a short pitch bend rather than a jump of the read point) and channel 1's lead
// (its LFO re-aligned frame by frame). The LFO's rate and shape jump: the sweep's phase runs on.
#pragma once

#include "flange_sweep.h"
#include "settings_glide.h"

inline void BlendFlangeLoop(FlangeLoop& s, const FlangeLoop& from, const FlangeLoop& to, double t) {
    s.dryGain = Between(from.dryGain, to.dryGain, t);
    s.wetGain = Between(from.wetGain, to.wetGain, t);
    s.feedback = Between(from.feedback, to.feedback, t);
    s.baseDelay = Between(from.baseDelay, to.baseDelay, Eased(t));
    s.phaseOffset = Between(from.phaseOffset, to.phaseOffset, t);
}

inline bool FlangeLoopGlides(const FlangeLoop& from, const FlangeLoop& to) {
    return from.shape == to.shape &&
           (from.dryGain != to.dryGain || from.wetGain != to.wetGain || from.feedback != to.feedback ||
            from.baseDelay != to.baseDelay || from.phaseOffset != to.phaseOffset);
}
