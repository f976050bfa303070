/*
 * Answers the filter's two channel questions from its channel rule alone: whether an input/output
 * count pair fits, and which output count to offer.
 */
#include "channel_rule.h"

bool OutputChannelsAllowed(ChannelRule rule, int inputChannels, int outputChannels, bool switchOn) {
    // Counts outside 1..2 never fit, whatever the rule.
    if (inputChannels < 1 || inputChannels > 2 || outputChannels < 1 || outputChannels > 2) return false;
    switch (rule) {
    case ChannelRule::OutputSwitch:
        if (inputChannels == 2) return outputChannels == 2;
        return outputChannels == (switchOn ? 2 : 1);
    case ChannelRule::EqualToInput:
        return outputChannels == inputChannels;
    case ChannelRule::AlwaysTwo:
        return outputChannels == 2;
    }
    return false;
}

int ProposedOutputChannels(ChannelRule rule, int inputChannels, bool switchOn) {
    switch (rule) {
    case ChannelRule::OutputSwitch:
        return inputChannels == 1 && !switchOn ? 1 : 2;
    case ChannelRule::EqualToInput:
        return inputChannels;
    case ChannelRule::AlwaysTwo:
        return 2;
    }
    // Reached only for a rule value outside the enumeration, which proposes stereo.
    return 2;
}
