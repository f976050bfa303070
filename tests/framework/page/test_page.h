// The small test effect with two editor pages, for the framework page's tests. Its parameter
// object keeps a four-word program: word 0 the mode (low byte) and two invert switches (bits 8
// and 9), word 1 the Output switch, words 2 and 3 the level of each channel (floats). The pages
// reach these through TestView, an interface view over the program, and bind them with a table;
// a trim value without MIDI lives in the view itself.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ieffect_params.h"
#include "page_binding.h"
#include "page_test_support.h"
#include "test_effect.h"
#include "test_effect_view.h"

enum TestControl : int {
    kIdcLevel = 1000,     // page 1: both channels
    kIdcOutput = 1001,    // page 1
    kIdcMode = 1002,      // page 1: three rows
    kIdcTrim = 1003,      // page 1: plate, no MIDI
    kIdcLeft = 1004,      // page 2: channel 0 only
    kIdcRight = 1005,     // page 2: channel 1 only
    kIdcInvertL = 1006,   // page 2
    kIdcInvertR = 1007,   // page 2, shown by every refresh
    kIdcTrimFader = 1008, // page 2
};

extern const EditorLayout kTestPage1Layout;
extern const EditorLayout kTestPage2Layout;

// The groups as the table calls them, over the connected filter's IEffectParams. Sends are
// recorded (name and channel) instead of reaching a MIDI port.
class TestView : public TestEffectWords<IEffectParamsA> {
public:
    explicit TestView(IEffectParamsA* face) : TestEffectWords(face) {}

    HRESULT STDMETHODCALLTYPE GetLevel(float* dest, int ch);
    HRESULT STDMETHODCALLTYPE SetLevel(float value, int ch);
    HRESULT STDMETHODCALLTYPE SendMidiLevel(int ch);
    HRESULT STDMETHODCALLTYPE FormatLevel(char* buffer, int ch);
    HRESULT STDMETHODCALLTYPE ParseLevel(const char* text, int ch);
    HRESULT STDMETHODCALLTYPE GetTrim(float* dest);
    HRESULT STDMETHODCALLTYPE SetTrim(float value);
    HRESULT STDMETHODCALLTYPE FormatTrim(char* buffer);
    HRESULT STDMETHODCALLTYPE ParseTrim(const char* text);
    HRESULT STDMETHODCALLTYPE GetOutput(BYTE* dest);
    HRESULT STDMETHODCALLTYPE SetOutput(BYTE stereo);
    HRESULT STDMETHODCALLTYPE SendMidiOutput();
    HRESULT STDMETHODCALLTYPE GetInvert(BYTE* dest, int ch);
    HRESULT STDMETHODCALLTYPE SetInvert(BYTE on, int ch);
    HRESULT STDMETHODCALLTYPE SendMidiInvert(int ch);
    HRESULT STDMETHODCALLTYPE GetMode(int* dest);
    HRESULT STDMETHODCALLTYPE SetMode(int mode);

    // What the table sent, in order ("Level 1", "Output", ...), and the trim (any page).
    static std::vector<std::string> sends;
    static float trim;
    // Meter timer ticks of the test pages (OnMeterTimer calls).
    static int meterTicks;
};

// The effect with the operations that reach files and MIDI ports recorded; a load applies
// factory program 1.
class RecordingTestEffect : public pagetest::RecordingParams<TestEffect> {
public:
    RecordingTestEffect() : RecordingParams(1) {}
    IEffectParamsA* face() { return static_cast<IEffectParamsA*>(static_cast<void*>(privateInterface())); }
    TestView view() { return TestView(face()); }
};
