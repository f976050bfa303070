// The Output switch as the pages of plug-ins with the OutputSwitch channel rule show it: a mono
// input is widened to stereo when the program's switch says so; a stereo input stays stereo and
// leaves the switch nothing to decide, so its button is disabled and shown pressed. Faders with a
// channel per output channel show one channel or two as the output does. User-interface thread;
// the page must be connected.
#pragma once

#include <windows.h>

class EffectPage;

// The connected filter's input format has two channels.
bool InputIsStereo(EffectPage& page);
// The output carries two channels: the switch is on or the input is stereo.
bool OutputIsStereo(EffectPage& page, bool switchOn);

// Button texts "mono" (state 0) and "stereo" (state 1), for CreateControls.
void CreateOutputSwitch(EffectPage& page, int buttonId);
// For ID_EDITOR_REFRESH (a format change): the button is enabled only while the input is mono.
void EnableOutputSwitch(EffectPage& page, int buttonId);
// The button pressed for a stereo output, redrawn.
void ShowOutputSwitch(EffectPage& page, int buttonId, bool stereo);
// A fader whose channels follow the output: FDMODE_STEREO or FDMODE_MONO, redrawn.
void ShowOutputChannels(HWND fader, bool stereo);
