// The delay's parameter object: its parameter rows, the tempo-fitting setters and the texts of
// its own, over the framework's block adapter and row-driven program loading. Created by the
// plug-in module (CreateEffectParams).
#pragma once

#include "delay_derive.h"
#include "delay_dsp.h"
#include "delay_program.h"
#include "dsp_effect.h"
#include "tempo_grid.h"

class DelayParams : public DspEffect<DelayProgram, DelaySettings, DelayDsp>, public DelayRows {
public:
    DelayParams();

    // Rows whose behaviour is the delay's own.
    HRESULT SetParam(int row, int ch, float value) override;
    HRESULT SetSwitch(int row, int ch, bool on) override;
    HRESULT FormatParam(int row, int ch, char* buffer) override;
    HRESULT ParseParam(int row, int ch, const char* text) override;
    double ParamDisplayValue(int row, int ch) override;

    // Any thread; each takes the lock (re-entrant: the nested fitting calls run inside it).
    // A value off the note grid switches the channel to Free.
    HRESULT SetDelay(float value, int ch);
    // Snaps to the note grid when the channel is in Fit; the mode stays.
    HRESULT SetFitDelay(float value, int ch);
    // Switching to Fit snaps the channel's delay.
    HRESULT SetFitMode(bool fit, int ch);
    // Snapped to 1/13; a channel in Fit snaps its delay to the new division.
    HRESULT SetDivision(float value, int ch);
    // Clamped to 20..300 BPM; channels in Fit keep their note count (delay scaled old / new) as
    // far as the one-second line reaches: the word holds the delay played, at most 1, and a
    // tempo raised again brings back the delay that the line held short.
    HRESULT SetTempo(float bpm);
    HRESULT GetDivisionValue(int* dest, int ch);

protected:
    // A loaded program forgets the delays held at the line.
    void adjustLoadedProgram(void* record) override;

private:
    HRESULT setFitDelayLocked(float value, int ch);
    // A Fit delay that is held at the line: its word 1 is off the note grid.
    bool heldAtLine(int ch);
    // Under the lock: the current slot's tempo, delay word, Fit byte and note division.
    float tempo() { return slotFloat(delay::kWordTempo); }
    float delayWord(int ch) { return slotFloat(delay::kWordDelay + ch); }
    bool fit(int ch) { return currentSlot()[4 * delay::kWordFitMode + ch] != 0; }
    int division(int ch) { return delay::NoteDivision(slotFloat(delay::kWordDivision + ch)); }

    // Per channel, under the lock: where a tempo decrease put a delay in Fit beyond the line.
    tempo_grid::TempoReach m_reach[2];
};
