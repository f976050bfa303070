// What the delay's two pages share: the output switch, the filter faders and rows, and the
// per-channel gain, mix and feedback faders.
#include <cmath>

#include "delay_page.h"

namespace {

using P = IDelayParams;
const ChannelParam<P> kGain = ZEPH_CHANNEL_PARAM(P, Gain);
const ChannelParam<P> kMix = ZEPH_CHANNEL_PARAM(P, Mix);
const ChannelParam<P> kDelay = ZEPH_CHANNEL_PARAM(P, Delay);
const ChannelParam<P> kFeedback = ZEPH_CHANNEL_PARAM(P, Feedback);
const SingleParam<P> kHighpass = ZEPH_SINGLE_PARAM(P, Highpass);
const SingleParam<P> kLowpass = ZEPH_SINGLE_PARAM(P, Lowpass);
const SwitchParam<P> kOutput = ZEPH_SWITCH_PARAM(P, Output);
const ChoiceParam<P> kHpMode = ZEPH_CHOICE_PARAM(P, HpMode);
const ChoiceParam<P> kLpMode = ZEPH_CHOICE_PARAM(P, LpMode);

const wchar_t* const kModeRows[3] = {L"off", L"6 dB", L"12 dB"};

bool isAny(int id, std::initializer_list<int> ids) {
    for (int i : ids)
        if (id == i) return true;
    return false;
}

bool stereoInput(IDelayParams* p) {
    WAVEFORMATEX input{};
    return SUCCEEDED(p->GetWaveFormat(&input, 0)) && input.nChannels == 2;
}

const ChannelParam<P>* channelFader(int id, bool page2) {
    switch (id) {
    case kIdcGain:
        return &kGain;
    case kIdcMix:
        return &kMix;
    case kIdcDelay:
        return page2 ? nullptr : &kDelay;
    case kIdcFeedback:
        return &kFeedback;
    default:
        return nullptr;
    }
}

} // namespace

namespace delay_page {

void CreateSharedControls(EffectPage& page) {
    SetButtonTexts(page.control(kIdcOutput), L"mono", L"stereo");
    SetRowTexts(page.control(kIdcHpMode), kModeRows, 3);
    SetRowTexts(page.control(kIdcLpMode), kModeRows, 3);
}

int RefreshInputLimits(EffectPage& page, IDelayParams* p, int id) {
    if (id != ID_EDITOR_REFRESH) return id;
    EnableWindow(page.control(kIdcOutput), stereoInput(p) ? FALSE : TRUE);
    // The low-pass corner stays below the input's Nyquist frequency: 8^x kHz <= rate / 2100.
    WAVEFORMATEX input{};
    const double rate =
        SUCCEEDED(p->GetWaveFormat(&input, 0)) && input.nSamplesPerSec ? input.nSamplesPerSec : 44100.0;
    const float limit = static_cast<float>(std::log(rate / 2100.0) / std::log(8.0));
    SetFaderUpperLimit(page.control(kIdcLowpass), 0, limit, true);
    return 0;
}

bool RefreshShared(EffectPage& page, IDelayParams* p, int id, bool page2) {
    // Page 1's delay also follows the tempo, the Fit switches and the divisions of page 2.
    const std::initializer_list<int> delayTriggers = {
        0, kIdcDelay, kIdcOutput, kIdcTempo, kIdcFitLeft, kIdcNotesLeft, kIdcFitRight, kIdcNotesRight};
    for (int fader : {kIdcGain, kIdcMix, kIdcDelay, kIdcFeedback}) {
        const ChannelParam<P>* g = channelFader(fader, page2);
        if (!g) continue;
        const bool wanted = fader == kIdcDelay ? isAny(id, delayTriggers) : isAny(id, {0, fader, kIdcOutput});
        if (wanted) ShowInFader(p, page.control(fader), *g);
    }
    if (isAny(id, {0, kIdcHighpass})) ShowInFader(p, page.control(kIdcHighpass), kHighpass);
    if (isAny(id, {0, kIdcLowpass})) ShowInFader(p, page.control(kIdcLowpass), kLowpass);
    if (isAny(id, {0, kIdcHpMode})) SetRowSelection(page.control(kIdcHpMode), ChoiceValue(p, kHpMode), true);
    if (isAny(id, {0, kIdcLpMode})) SetRowSelection(page.control(kIdcLpMode), ChoiceValue(p, kLpMode), true);

    const bool stereo = SwitchValue(p, kOutput) || stereoInput(p);
    if (isAny(id, {0, kIdcOutput})) {
        SetButtonState(page.control(kIdcOutput), stereo, true);
        for (int fader : {kIdcGain, kIdcMix, kIdcDelay, kIdcFeedback})
            if (channelFader(fader, page2))
                SetFaderMode(page.control(fader), stereo ? FDMODE_STEREO : FDMODE_MONO, true);
    }
    return stereo;
}

bool HandleShared(EffectPage& page, IDelayParams* p, const ControlNotification& n) {
    const bool page2 = page.pageIndex() == 1;
    if (const ChannelParam<P>* g = channelFader(n.id, page2)) {
        if (n.kind == NotifyKind::Value)
            ApplyValue(p, *g, n.channel, n.value);
        else if (n.kind == NotifyKind::Text)
            ApplyText(p, *g, n.channel, n.text);
        else
            return false;
    } else if (n.id == kIdcHighpass || n.id == kIdcLowpass) {
        const SingleParam<P>& g = n.id == kIdcHighpass ? kHighpass : kLowpass;
        if (n.kind == NotifyKind::Value && n.channel == 0)
            ApplyValue(p, g, n.value);
        else if (n.kind == NotifyKind::Text && n.channel == 0)
            ApplyText(p, g, n.text);
        else
            return false;
    } else if (n.id == kIdcOutput && n.kind == NotifyKind::Click) {
        ToggleSwitch(p, kOutput);
    } else if ((n.id == kIdcHpMode || n.id == kIdcLpMode) && n.kind == NotifyKind::Select) {
        ApplyChoice(p, n.id == kIdcHpMode ? kHpMode : kLpMode, n.row);
    } else {
        return false;
    }
    page.RefreshControls(n.id);
    return true;
}

} // namespace delay_page
