// What a page writes into the control library's controls, and the texts that cross between the
// parameter interface (narrow display texts of the effect's printf formats) and the controls
// (wide strings). Every setter takes the redraw-now flag of the control messages: a page sets
// several values of one control and redraws with the last. A null control is ignored.
// User-interface thread.
#pragma once

#include <windows.h>

// Display and typed texts: at most this many characters, terminator included.
constexpr int kControlTextChars = 64;

// `text` in the process's ANSI code page to a wide string (empty for null), cut to `capacity`.
void WidenText(const char* text, wchar_t* out, int capacity);
// A wide typed text to the ANSI code page (characters it lacks become '?'), cut to `capacity`.
void NarrowText(const wchar_t* text, char* out, int capacity);

void SetFaderValue(HWND fader, int channel, float value, bool redraw);
void SetFaderText(HWND fader, int channel, const char* text, bool redraw);
void SetFaderMode(HWND fader, int mode, bool redraw);
void SetFaderUpperLimit(HWND fader, int channel, float limit, bool redraw);
// FDM_SETSCALESTEP, FDM_SETSMALLSTEP, FDM_SETBIGSTEP of one channel (only the scale step redraws).
void SetFaderSteps(HWND fader, int channel, float scaleStep, float smallStep, float bigStep, bool redraw);
void SetFaderFormat(HWND fader, int channel, const wchar_t* unitFormat);
void SetFaderDefault(HWND fader, int channel, float value);
// A VU meter's levels: VUM_SETLEVEL left without redraw, right redrawn only with `redrawRight`,
// then VUM_SETPEAK redrawn.
void ShowVuMeter(HWND meter, float left, float right, float peak, bool redrawRight);
// FDM_ADDMARK without redraw: one more scale mark (a position 0..1).
void AddFaderMark(HWND fader, int channel, float position);

void SetButtonState(HWND button, bool on, bool redraw);
// The texts shown in state 0 and state 1.
void SetButtonTexts(HWND button, const wchar_t* off, const wchar_t* on);

// BRM_SETCOUNT and the row texts.
void SetRowTexts(HWND rowControl, const wchar_t* const* texts, int count);
void SetRowSelection(HWND rowControl, int row, bool redraw);

void SetPlateText(HWND plate, const char* text, bool redraw);

// Plot markers (kinds PMK_*), positions as fractions of the plot.
void SetPlotMarkerCount(HWND plot, int count);
void SetPlotMarker(HWND plot, int index, int kind, float pos, float pos2, bool redraw);
// One axis's grid lines (x: vertical lines): the count (lines at 0 without labels), then each
// line's position and label (null: none).
void SetPlotGridCount(HWND plot, bool xAxis, int count, bool redraw);
void SetPlotGridLine(HWND plot, bool xAxis, int index, float pos, const wchar_t* label, bool redraw);
