// The output-channel rules: which output channel counts fit an input, and which one the filter
// proposes. Pure functions of the rule, the channel counts and the Output switch.
#pragma once

#include "plugin_descriptor.h"

// OutputSwitch: stereo input needs stereo output; mono input needs mono output with the switch
// off and stereo with it on. EqualToInput: output channels equal input channels. AlwaysTwo:
// stereo output for mono or stereo input. Only 1 or 2 channels ever fit.
bool OutputChannelsAllowed(ChannelRule rule, int inputChannels, int outputChannels, bool switchOn);

// The output channel count proposed for `inputChannels`: OutputSwitch 1 for mono input with the
// switch off, else 2; EqualToInput the input's; AlwaysTwo 2.
int ProposedOutputChannels(ChannelRule rule, int inputChannels, bool switchOn);
