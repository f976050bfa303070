// The test effect as a plug-in of the second series (interface layout C, no MIDI, the series' help
// key) with two small editor pages: page 1 holds an invisible mnemonic label over a fader without
// caption, a captioned fader, a button and a button row; page 2 one fader without set-up rows. The
// pages bind the program words through SeriesView, an interface view over IEffectParamsC: words 2
// and 3 the level of each channel (shown in percent), word 1 the invert switch, word 0 the shape.
#pragma once

#include <windows.h>

#include "editor_layout.h"
#include "ieffect_params.h"
#include "page_binding.h"
#include "page_test_support.h"
#include "test_effect.h"
#include "test_effect_view.h"

enum SeriesControl : int {
    kIdcSeriesLevel = 1000,   // page 1: level of channel 0, no caption, unit "%s %%"
    kIdcSeriesAnalyse = 1001, // page 1: level of channel 1, a 39-character unit format
    kIdcSeriesInvert = 1002,  // page 1: button
    kIdcSeriesShape = 1003,   // page 1: button row of three
    kIdcSeriesBand = 1004,    // page 2: level of channel 1, no fader set-up
};

extern const EditorLayout kSeriesPage1Layout;
extern const EditorLayout kSeriesPage2Layout;
extern const wchar_t kSeriesLongFormat[];
extern const wchar_t* const kSeriesShapeRows[3];
extern const wchar_t kSeriesInvertOff[];
extern const wchar_t kSeriesInvertOn[];

class SeriesView : public TestEffectWords<IEffectParamsC> {
public:
    explicit SeriesView(IEffectParamsC* face) : TestEffectWords(face) {}
    HRESULT STDMETHODCALLTYPE GetLevel(float* dest, int ch);
    HRESULT STDMETHODCALLTYPE SetLevel(float value, int ch);
    HRESULT STDMETHODCALLTYPE FormatLevel(char* buffer, int ch);
    HRESULT STDMETHODCALLTYPE ParseLevel(const char* text, int ch);
    HRESULT STDMETHODCALLTYPE GetInvert(BYTE* dest);
    HRESULT STDMETHODCALLTYPE SetInvert(BYTE on);
    HRESULT STDMETHODCALLTYPE GetShape(int* dest);
    HRESULT STDMETHODCALLTYPE SetShape(int shape);
};

// The test plug-in switched to the second series while the program runs (set before any test).
void UseSeriesPlugin();

class RecordingSeriesEffect : public pagetest::RecordingParams<TestEffect> {
public:
    RecordingSeriesEffect() : RecordingParams(0) {}
    IEffectParamsC* face() { return static_cast<IEffectParamsC*>(static_cast<void*>(privateInterface())); }
    SeriesView view() { return SeriesView(face()); }
};
