// The vocoder's two editor pages, second-series pages on the framework page (value labels with
// "AdditionalLabels", no MIDI): page 1 ("AmbrotVocoder") the gain, the four mixer levels, the
// carrier frequency and its shape; page 2 ("Filter") the eleven band levels. Every control is
// bound to its parameter group (vocoder_page_layout.cpp).
#pragma once

#include "descriptor.h"
#include "effect_page.h"
#include "page_binding.h"
#include "vocoder_interface.h"
#include "vocoder_program.h"

// The controls are the ones the parameters' rows name (vocoder_program.h); value labels: id + 1000.
ZEPH_ROW_CONTROLS(VocoderControl, vocoder, VocoderRows, Gain, DryLevel, CarrierLevel, VocodedLevel,
                  UnvoicedLevel, CarrierFrequency, CarrierShape);
// Page 2: band b's fader is kIdcBand0 + b.
enum VocoderBandControl : int { kIdcBand0 = RowControl(vocoder::kRows[VocoderRows::kRowBandLevel], 0) };

extern const EditorLayout kVocoderPage1Layout;
extern const EditorLayout kVocoderPage2Layout;
extern const PageBindingTable<IVocoderParams> kVocoderPage1Bindings;
extern const PageBindingTable<IVocoderParams> kVocoderPage2Bindings;
extern const wchar_t* const kVocoderShapeRows[3];

using VocoderPage = TablePage<IVocoderParams, kAmbrotVocoder, kVocoderPage1Layout, kVocoderPage1Bindings>;
using VocoderPage2 = TablePage<IVocoderParams, kAmbrotVocoder, kVocoderPage2Layout, kVocoderPage2Bindings, 1>;
