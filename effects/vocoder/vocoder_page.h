// The vocoder's two editor pages, second-series pages on the framework page (value labels with
// "AdditionalLabels", no MIDI): page 1 ("AmbrotVocoder") the gain, the four mixer levels, the
// carrier frequency and its shape; page 2 ("Filter") the eleven band levels. Every control is
// bound to its parameter group (vocoder_page_layout.cpp).
#pragma once

#include "effect_page.h"
#include "page_binding.h"
#include "vocoder_interface.h"
#include "vocoder_program.h"

// Control ids of both pages (value labels: id + 1000).
enum VocoderControl : int {
    kIdcGain = 1000,
    kIdcDryLevel = 1001,
    kIdcCarrierLevel = 1002,
    kIdcVocodedLevel = 1003,
    kIdcUnvoicedLevel = 1004,
    kIdcCarrierFrequency = 1005,
    kIdcCarrierShape = 1006,
    kIdcBand0 = 1007, // page 2: band b is kIdcBand0 + b
};

extern const EditorLayout kVocoderPage1Layout;
extern const EditorLayout kVocoderPage2Layout;
extern const PageBindingTable<IVocoderParams> kVocoderPage1Bindings;
extern const PageBindingTable<IVocoderParams> kVocoderPage2Bindings;
extern const wchar_t* const kVocoderShapeRows[3];

class VocoderPage : public BoundPage<IVocoderParams> {
public:
    explicit VocoderPage(IUnknown* outer);
};

class VocoderPage2 : public BoundPage<IVocoderParams, EffectPage2> {
public:
    explicit VocoderPage2(IUnknown* outer);
};
