/*
 * Works out from the connected input's channel count and the switch state whether the output is
 * stereo, and sets the Output button and the faders' channel modes to match.
 */
#include "output_switch.h"

#include "effect_page.h"

bool InputIsStereo(EffectPage& page) {
    WAVEFORMATEX input{};
    // A failed format query counts as mono, so the switch stays enabled.
    return SUCCEEDED(page.frameworkParams().getWaveFormat(&input, 0)) && input.nChannels == 2;
}

bool OutputIsStereo(EffectPage& page, bool switchOn) {
    return switchOn || InputIsStereo(page);
}

void CreateOutputSwitch(EffectPage& page, int buttonId) {
    SetButtonTexts(page.control(buttonId), L"mono", L"stereo");
}

void EnableOutputSwitch(EffectPage& page, int buttonId) {
    EnableWindow(page.control(buttonId), InputIsStereo(page) ? FALSE : TRUE);
}

void ShowOutputSwitch(EffectPage& page, int buttonId, bool stereo) {
    SetButtonState(page.control(buttonId), stereo, true);
}

void ShowOutputChannels(HWND fader, bool stereo) {
    SetFaderMode(fader, stereo ? FDMODE_STEREO : FDMODE_MONO, true);
}
