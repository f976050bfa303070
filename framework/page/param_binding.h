// A parameter group of an effect's interface view as the page uses it: member pointers to its
// operations, so one line names a whole group (ZEPH_CHANNEL_PARAM(IDelayParams, Gain)), and
// the few things a page does with a group: show it in a control, hand it a proposed value or a
// typed text (setter, then the MIDI send). Groups without a MIDI send (second series) leave the
// send null. User-interface thread.
#pragma once

#include <windows.h>

#include "control_io.h"

// A continuous parameter that exists per channel (band, tap): the index is the last argument.
template <class I> struct ChannelParam {
    HRESULT (STDMETHODCALLTYPE I::*get)(float*, int);
    HRESULT (STDMETHODCALLTYPE I::*set)(float, int);
    HRESULT (STDMETHODCALLTYPE I::*sendMidi)(int);
    HRESULT (STDMETHODCALLTYPE I::*format)(char*, int);
    HRESULT (STDMETHODCALLTYPE I::*parse)(const char*, int);
};
// A continuous parameter without index.
template <class I> struct SingleParam {
    HRESULT (STDMETHODCALLTYPE I::*get)(float*);
    HRESULT (STDMETHODCALLTYPE I::*set)(float);
    HRESULT (STDMETHODCALLTYPE I::*sendMidi)();
    HRESULT (STDMETHODCALLTYPE I::*format)(char*);
    HRESULT (STDMETHODCALLTYPE I::*parse)(const char*);
};
// A switch per channel, a switch, a choice.
template <class I> struct ChannelSwitchParam {
    HRESULT (STDMETHODCALLTYPE I::*get)(BYTE*, int);
    HRESULT (STDMETHODCALLTYPE I::*set)(BYTE, int);
    HRESULT (STDMETHODCALLTYPE I::*sendMidi)(int);
};
template <class I> struct SwitchParam {
    HRESULT (STDMETHODCALLTYPE I::*get)(BYTE*);
    HRESULT (STDMETHODCALLTYPE I::*set)(BYTE);
    HRESULT (STDMETHODCALLTYPE I::*sendMidi)();
};
template <class I> struct ChoiceParam {
    HRESULT (STDMETHODCALLTYPE I::*get)(int*);
    HRESULT (STDMETHODCALLTYPE I::*set)(int);
    HRESULT (STDMETHODCALLTYPE I::*sendMidi)();
};

// The group of parameter P of interface view I (GetP, SetP, SendMidiP, FormatP, ParseP).
#define ZEPH_CHANNEL_PARAM(I, P)                                                                             \
    ChannelParam<I> {                                                                                        \
        &I::Get##P, &I::Set##P, &I::SendMidi##P, &I::Format##P, &I::Parse##P                                 \
    }
#define ZEPH_SINGLE_PARAM(I, P)                                                                              \
    SingleParam<I> {                                                                                         \
        &I::Get##P, &I::Set##P, &I::SendMidi##P, &I::Format##P, &I::Parse##P                                 \
    }
#define ZEPH_CHANNEL_SWITCH_PARAM(I, P)                                                                      \
    ChannelSwitchParam<I> {                                                                                  \
        &I::Get##P, &I::Set##P, &I::SendMidi##P                                                              \
    }
#define ZEPH_SWITCH_PARAM(I, P)                                                                              \
    SwitchParam<I> {                                                                                         \
        &I::Get##P, &I::Set##P, &I::SendMidi##P                                                              \
    }
#define ZEPH_CHOICE_PARAM(I, P)                                                                              \
    ChoiceParam<I> {                                                                                         \
        &I::Get##P, &I::Set##P, &I::SendMidi##P                                                              \
    }

// The same groups without a MIDI send (the second series; values the page moves without telling
// the MIDI output, such as the delay's tempo steps).
#define ZEPH_CHANNEL_PARAM_NO_MIDI(I, P)                                                                     \
    ChannelParam<I> {                                                                                        \
        &I::Get##P, &I::Set##P, nullptr, &I::Format##P, &I::Parse##P                                         \
    }
#define ZEPH_SINGLE_PARAM_NO_MIDI(I, P)                                                                      \
    SingleParam<I> {                                                                                         \
        &I::Get##P, &I::Set##P, nullptr, &I::Format##P, &I::Parse##P                                         \
    }
#define ZEPH_CHANNEL_SWITCH_PARAM_NO_MIDI(I, P)                                                              \
    ChannelSwitchParam<I> {                                                                                  \
        &I::Get##P, &I::Set##P, nullptr                                                                      \
    }
#define ZEPH_SWITCH_PARAM_NO_MIDI(I, P)                                                                      \
    SwitchParam<I> {                                                                                         \
        &I::Get##P, &I::Set##P, nullptr                                                                      \
    }
#define ZEPH_CHOICE_PARAM_NO_MIDI(I, P)                                                                      \
    ChoiceParam<I> {                                                                                         \
        &I::Get##P, &I::Set##P, nullptr                                                                      \
    }

// ---- reading --------------------------------------------------------------------------------------
template <class I> float ParamValue(I* p, const ChannelParam<I>& g, int ch) {
    float v = 0.0f;
    (p->*g.get)(&v, ch);
    return v;
}
template <class I> float ParamValue(I* p, const SingleParam<I>& g) {
    float v = 0.0f;
    (p->*g.get)(&v);
    return v;
}
template <class I> bool SwitchValue(I* p, const ChannelSwitchParam<I>& g, int ch) {
    BYTE v = 0;
    (p->*g.get)(&v, ch);
    return v != 0;
}
template <class I> bool SwitchValue(I* p, const SwitchParam<I>& g) {
    BYTE v = 0;
    (p->*g.get)(&v);
    return v != 0;
}
template <class I> int ChoiceValue(I* p, const ChoiceParam<I>& g) {
    int v = 0;
    (p->*g.get)(&v);
    return v;
}

// ---- showing ----------------------------------------------------------------------------------------
// Fader channel `faderChannel` shows parameter channel `ch`: value, then text (redrawn with it).
template <class I>
void ShowInFader(I* p, HWND fader, const ChannelParam<I>& g, int ch, int faderChannel, bool redraw) {
    char text[kControlTextChars] = {};
    (p->*g.format)(text, ch);
    SetFaderValue(fader, faderChannel, ParamValue(p, g, ch), false);
    SetFaderText(fader, faderChannel, text, redraw);
}
// Both channels of a two-channel fader, redrawn once.
template <class I> void ShowInFader(I* p, HWND fader, const ChannelParam<I>& g) {
    ShowInFader(p, fader, g, 0, 0, false);
    ShowInFader(p, fader, g, 1, 1, true);
}
template <class I> void ShowInFader(I* p, HWND fader, const SingleParam<I>& g, int faderChannel = 0) {
    char text[kControlTextChars] = {};
    (p->*g.format)(text);
    SetFaderValue(fader, faderChannel, ParamValue(p, g), false);
    SetFaderText(fader, faderChannel, text, true);
}
template <class I> void ShowInPlate(I* p, HWND plate, const SingleParam<I>& g) {
    char text[kControlTextChars] = {};
    (p->*g.format)(text);
    SetPlateText(plate, text, true);
}

// ---- proposing -------------------------------------------------------------------------------------
// The setter (or the parser for a typed text), then the MIDI send of the group.
template <class I> void ApplyValue(I* p, const ChannelParam<I>& g, int ch, float value) {
    (p->*g.set)(value, ch);
    if (g.sendMidi) (p->*g.sendMidi)(ch);
}
template <class I> void ApplyText(I* p, const ChannelParam<I>& g, int ch, const char* text) {
    (p->*g.parse)(text, ch);
    if (g.sendMidi) (p->*g.sendMidi)(ch);
}
template <class I> void ApplyValue(I* p, const SingleParam<I>& g, float value) {
    (p->*g.set)(value);
    if (g.sendMidi) (p->*g.sendMidi)();
}
template <class I> void ApplyText(I* p, const SingleParam<I>& g, const char* text) {
    (p->*g.parse)(text);
    if (g.sendMidi) (p->*g.sendMidi)();
}
// Switches flip: the control proposes nothing but the click.
template <class I> void ToggleSwitch(I* p, const ChannelSwitchParam<I>& g, int ch) {
    (p->*g.set)(SwitchValue(p, g, ch) ? 0 : 1, ch);
    if (g.sendMidi) (p->*g.sendMidi)(ch);
}
template <class I> void ToggleSwitch(I* p, const SwitchParam<I>& g) {
    (p->*g.set)(SwitchValue(p, g) ? 0 : 1);
    if (g.sendMidi) (p->*g.sendMidi)();
}
template <class I> void ApplyChoice(I* p, const ChoiceParam<I>& g, int index) {
    (p->*g.set)(index);
    if (g.sendMidi) (p->*g.sendMidi)();
}
