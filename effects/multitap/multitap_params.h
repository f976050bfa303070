// The multi-tap delay's parameter object: its rows, the grid-fitting setters, RemoveTap and the
// texts of its own, over the framework's block adapter and row-driven program loading. Created by
// the plug-in module (CreateEffectParams).
#pragma once

#include "dsp_effect.h"
#include "multitap_derive.h"
#include "multitap_dsp.h"
#include "multitap_program.h"
#include "tempo_grid.h"

extern const FactoryPreset<MultiTapProgram> kMultiTapPresets[5];

class MultiTapParams : public DspEffect<MultiTapProgram, MultiTapSettings, MultiTapDsp>, public MultiTapRows {
public:
    MultiTapParams();

    // Rows whose behaviour is the multi-tap's own.
    HRESULT SetParam(int row, int ch, float value) override;
    HRESULT FormatParam(int row, int ch, char* buffer) override;
    double ParamDisplayValue(int row, int ch) override;

    // Any thread; each takes the lock (re-entrant: RemoveTap runs through them).
    // Clamped to 0..1; snapped to the grid while FitMode is on.
    HRESULT SetTapTime(float value, int tap);
    // Clamped to 20..300 BPM; in Fit every tap time is scaled by old / new, limited to the
    // one-second line: the word holds the time played, and a tempo raised again brings back the
    // time that the line held short.
    HRESULT SetTempo(float bpm);
    // The grid steps per whole note, 3..16.
    HRESULT GetGridSteps(int* dest);
    // Removes tap `tap` (0..Taps): the taps after it move down one place and its words are parked
    // on the first inactive tap. E_INVALIDARG, with nothing changed, for a tap that is not active.
    HRESULT RemoveTap(int tap);

protected:
    // A loaded program forgets the tap times held at the line.
    void adjustLoadedProgram(void* record) override;

private:
    float word(int w) { return slotFloat(w); }
    int taps() { return loadWord<int32_t>(multitap::kWordTaps); }
    bool fit() { return currentSlot()[4 * multitap::kWordFitMode] != 0; }
    int gridSteps() { return multitap::GridSteps(word(multitap::kWordGrid)); }

    // Per tap, under the lock: where a tempo decrease put a tap time in Fit beyond the line.
    tempo_grid::TempoReach m_reach[kMultiTapTaps];
};
