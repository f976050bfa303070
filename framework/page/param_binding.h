// A parameter group of an effect's interface view as the page uses it: member pointers to its
// operations, so one line names a whole group (ZEPH_CHANNEL_PARAM(IDelayParams, Gain)), and
// the few things a page does with a group: show it in a control, hand it a proposed value or a
// typed text (setter, then the MIDI send). Groups without a MIDI send (second series) leave the
// send null. User-interface thread.
#pragma once

#include <windows.h>

#include "control_io.h"
#include "param_mapping.h"

// The control of a parameter row's channel, for a page's control-id enum: the row is the one place
// a parameter's control id is written.
constexpr int RowControl(const ParamRow& row, int channel = 0) {
    return row.controlId[channel];
}

// The enum `Name` of the controls of parameters P... (channel 0): kIdcP is the control of row
// Rows::kRowP of ns::kRows, so the rows stay the one place the ids are written.
// ZEPH_ROW_CONTROLS(ChorusControl, chorus, ChorusRows, Gain, Mix) declares kIdcGain and kIdcMix.
// At most 16 parameters.
#define ZEPH_ROW_CONTROLS(Name, ns, Rows, ...)                                                               \
    enum Name : int { ZEPH_PP_CAT(ZEPH_PP_IDS, ZEPH_PP_COUNT(__VA_ARGS__))(ns, Rows, __VA_ARGS__) }

#define ZEPH_PP_CAT(a, b) ZEPH_PP_CAT_(a, b)
#define ZEPH_PP_CAT_(a, b) a##b
#define ZEPH_PP_COUNT(...) ZEPH_PP_PICK(__VA_ARGS__, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define ZEPH_PP_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, N, ...) N
#define ZEPH_PP_ID(ns, R, P) kIdc##P = RowControl(ns::kRows[R::kRow##P]),
// clang-format off
#define ZEPH_PP_IDS1(ns, R, P) ZEPH_PP_ID(ns, R, P)
#define ZEPH_PP_IDS2(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS1(ns, R, __VA_ARGS__)
#define ZEPH_PP_IDS3(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS2(ns, R, __VA_ARGS__)
#define ZEPH_PP_IDS4(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS3(ns, R, __VA_ARGS__)
#define ZEPH_PP_IDS5(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS4(ns, R, __VA_ARGS__)
#define ZEPH_PP_IDS6(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS5(ns, R, __VA_ARGS__)
#define ZEPH_PP_IDS7(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS6(ns, R, __VA_ARGS__)
#define ZEPH_PP_IDS8(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS7(ns, R, __VA_ARGS__)
#define ZEPH_PP_IDS9(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS8(ns, R, __VA_ARGS__)
#define ZEPH_PP_IDS10(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS9(ns, R, __VA_ARGS__)
#define ZEPH_PP_IDS11(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS10(ns, R, __VA_ARGS__)
#define ZEPH_PP_IDS12(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS11(ns, R, __VA_ARGS__)
#define ZEPH_PP_IDS13(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS12(ns, R, __VA_ARGS__)
#define ZEPH_PP_IDS14(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS13(ns, R, __VA_ARGS__)
#define ZEPH_PP_IDS15(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS14(ns, R, __VA_ARGS__)
#define ZEPH_PP_IDS16(ns, R, P, ...) ZEPH_PP_ID(ns, R, P) ZEPH_PP_IDS15(ns, R, __VA_ARGS__)
// clang-format on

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
