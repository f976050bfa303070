/*
 * Wraps the control library's setter messages as functions that send each one synchronously with
 * SendMessageW, skipping null windows. Floats travel as bit patterns from ZephFloatToBits. In the
 * packed wParam, the low word holds a channel (or mode) and the high word the redraw flag. Narrow
 * texts are widened into a stack buffer of kControlTextChars just before the send, so the pointer
 * is valid only during that call.
 */
#include "control_io.h"

#include "zeph_ctrl.h"

namespace {

WPARAM channelAndRedraw(int channel, bool redraw) {
    // Channel 1 with redraw gives 0x00010001; a negative channel keeps only its low 16 bits.
    return MAKEWPARAM(static_cast<WORD>(channel), redraw ? 1 : 0);
}

void send(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (control) SendMessageW(control, message, wParam, lParam);
}

} // namespace

void WidenText(const char* text, wchar_t* out, int capacity) {
    if (capacity <= 0) return;
    // Terminating first means every early return leaves an empty string.
    out[0] = 0;
    if (!text || !text[0]) return;
    // With length -1 the count includes the terminator: "abc" gives 4 and out[3] is rewritten as
    // 0; on failure n is 0 and the last slot is cut instead.
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, out, capacity);
    // Too long for `out`: keep what fitted.
    out[n > 0 ? n - 1 : capacity - 1] = 0;
}

void NarrowText(const wchar_t* text, char* out, int capacity) {
    if (capacity <= 0) return;
    out[0] = 0;
    if (!text || !text[0]) return;
    // Same trimming as WidenText, but `capacity` counts bytes of the code page, not characters.
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, out, capacity, nullptr, nullptr);
    out[n > 0 ? n - 1 : capacity - 1] = 0;
}

void SetFaderValue(HWND fader, int channel, float value, bool redraw) {
    send(fader, FDM_SETVALUE, channelAndRedraw(channel, redraw), ZephFloatToBits(value));
}

void SetFaderText(HWND fader, int channel, const char* text, bool redraw) {
    wchar_t wide[kControlTextChars];
    WidenText(text, wide, kControlTextChars);
    send(fader, FDM_SETVALUETEXT, channelAndRedraw(channel, redraw), reinterpret_cast<LPARAM>(wide));
}

void SetFaderMode(HWND fader, int mode, bool redraw) {
    send(fader, FDM_SETMODE, channelAndRedraw(mode, redraw), 0);
}

void SetFaderUpperLimit(HWND fader, int channel, float limit, bool redraw) {
    send(fader, FDM_SETUPPERLIMIT, channelAndRedraw(channel, redraw), ZephFloatToBits(limit));
}

void SetFaderSteps(HWND fader, int channel, float scaleStep, float smallStep, float bigStep, bool redraw) {
    send(fader, FDM_SETSCALESTEP, channelAndRedraw(channel, redraw), ZephFloatToBits(scaleStep));
    send(fader, FDM_SETSMALLSTEP, channelAndRedraw(channel, false), ZephFloatToBits(smallStep));
    send(fader, FDM_SETBIGSTEP, channelAndRedraw(channel, false), ZephFloatToBits(bigStep));
}

void SetFaderFormat(HWND fader, int channel, const wchar_t* unitFormat) {
    // The format pointer is passed through as is and the fader is not redrawn.
    send(fader, FDM_SETFORMAT, channelAndRedraw(channel, false), reinterpret_cast<LPARAM>(unitFormat));
}

void SetFaderDefault(HWND fader, int channel, float value) {
    send(fader, FDM_SETDEFAULT, channelAndRedraw(channel, false), ZephFloatToBits(value));
}

void ShowVuMeter(HWND meter, float left, float right, float peak, bool redrawRight) {
    send(meter, VUM_SETLEVEL, channelAndRedraw(0, false), ZephFloatToBits(left));
    send(meter, VUM_SETLEVEL, channelAndRedraw(1, redrawRight), ZephFloatToBits(right));
    send(meter, VUM_SETPEAK, channelAndRedraw(0, true), ZephFloatToBits(peak));
}

void AddFaderMark(HWND fader, int channel, float position) {
    send(fader, FDM_ADDMARK, channelAndRedraw(channel, false), ZephFloatToBits(position));
}

void SetButtonState(HWND button, bool on, bool redraw) {
    send(button, BTM_SETSTATE, channelAndRedraw(0, redraw), on ? 1 : 0);
}

void SetButtonTexts(HWND button, const wchar_t* off, const wchar_t* on) {
    // Here wParam is the bare state index, 0 or 1, not the packed channel and redraw value.
    send(button, BTM_SETTEXT, 0, reinterpret_cast<LPARAM>(off));
    send(button, BTM_SETTEXT, 1, reinterpret_cast<LPARAM>(on));
}

void SetRowTexts(HWND rowControl, const wchar_t* const* texts, int count) {
    // The count is sent before the texts; with a count of 0 or below only BRM_SETCOUNT goes out
    // and `texts` is not read.
    send(rowControl, BRM_SETCOUNT, 0, count);
    for (int i = 0; i < count; ++i)
        send(rowControl, BRM_SETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(texts[i]));
}

void SetRowSelection(HWND rowControl, int row, bool redraw) {
    // The row travels in lParam; the packed wParam carries only the redraw flag.
    send(rowControl, BRM_SETSELECTION, channelAndRedraw(0, redraw), row);
}

void SetPlateText(HWND plate, const char* text, bool redraw) {
    wchar_t wide[kControlTextChars];
    WidenText(text, wide, kControlTextChars);
    send(plate, PLM_SETTEXT, channelAndRedraw(0, redraw), reinterpret_cast<LPARAM>(wide));
}
