// What of a flanger's loop (flange_sweep.h) glides while a user rides it: the gains, the feedback
// the centre delay (a short pitch bend rather than a jump of the read point) and channel 1's lead
// (its LFO re-aligned frame by frame). The LFO's rate and shape jump: the sweep's phase runs on.
#pragma once

#include "flange_sweep.h"
#include "settings_glide.h"

// A flanger's fields, as its GlidingFields names them; a shape change applies at once.
template <class Fields> void FlangeLoopFields(Fields& f) {
    f.kept(&FlangeLoop::shape)
        .line(&FlangeLoop::dryGain, &FlangeLoop::wetGain, &FlangeLoop::feedback, &FlangeLoop::phaseOffset)
        .eased(&FlangeLoop::baseDelay);
}
