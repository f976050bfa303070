// The control classes' messages and notifications (windows of the classes ZEPHCTRL_FADER ...
// ZEPHCTRL_LED of zeph_ctrl.h). Included by zeph_ctrl.h.
//
// Conventions shared by every control:
// - The low word of wParam addresses a channel, row, text, marker, grid line or curve; setters
//   take a redraw-now flag in the high word (any nonzero value): a setter that changed something
//   invalidates the window at once, one without the flag shows its change at the next paint.
// - Floats travel as the raw bits of a 32-bit IEEE value (ZephFloatToBits / ZephBitsToFloat):
//   in lParam for setters, as the result of getters, as notification arguments. Setters ignore
//   values that are not finite, but for the values shown: FDM_SETVALUE reads not-a-number as 0,
//   the meters read it as the bottom of their scale. No control notifies a value that is not
//   finite.
// - Texts are wide strings, copied by the control; null clears a text. A text getter takes the
//   buffer length in the high word of wParam and the buffer in lParam, copies at most that many
//   characters (terminated only when the text is shorter) and returns the full length.
// - Controls never change their value on user input: they notify the parent (SendMessage, the
//   control's window in lParam unless said otherwise) with the proposed value, which may lie
//   outside 0..1, and show it when the parent sets it. A notification handler may set values
//   and may even destroy the control.
// - Indexes out of range leave values unchanged and are answered with 0.
#pragma once

#include <windows.h>

// ---- button ("zephctrl_BUTTON") ---------------------------------------------------------------------
constexpr UINT BTM_GETSTATE = WM_USER + 1;      // -> state 0 or 1
constexpr UINT BTM_SETSTATE = WM_USER + 2;      // lParam: state (nonzero = 1, drawn latched)
constexpr UINT BTM_GETTEXT = WM_USER + 3;       // low word: text 0/1; high word: buffer length
constexpr UINT BTM_GETTEXTLENGTH = WM_USER + 4; // low word: text 0/1
constexpr UINT BTM_SETTEXT = WM_USER + 5;       // low word: text 0/1 (shown in state 0/1); lParam: text
constexpr UINT BTN_CLICKED = WM_USER + 2101;    // 3125: wParam 0, lParam = button window

// ---- button row ("zephctrl_BUTTONROW"): a column of 24-pixel buttons, one drawn selected ---------
constexpr UINT BRM_GETCOUNT = WM_USER + 1;
constexpr UINT BRM_SETCOUNT = WM_USER + 2; // lParam: rows, limited to 0..256; clears all row texts
constexpr UINT BRM_GETTEXT = WM_USER + 3;  // low word: row; high word: buffer length
constexpr UINT BRM_GETTEXTLENGTH = WM_USER + 4;
constexpr UINT BRM_SETTEXT = WM_USER + 5; // low word: row; lParam: text
constexpr UINT BRM_GETSELECTION = WM_USER + 6;
constexpr UINT BRM_SETSELECTION = WM_USER + 7; // lParam: row drawn selected (stored as given)
constexpr UINT BRN_SELECT = WM_USER + 2201;    // 3225: wParam = proposed row, lParam = row window

// ---- fader ("zephctrl_FADER") -------------------------------------------------------------------
enum { FDMODE_MONO = 0, FDMODE_STEREO = 1, FDMODE_DUAL = 2 };
// Channel in the low word of wParam (0 or 1), redraw flag in the high word; values normalised.
constexpr UINT FDM_GETVALUE = WM_USER + 1;        // -> value (float bits)
constexpr UINT FDM_GETLIMITEDVALUE = WM_USER + 2; // -> value limited to the allowed range
constexpr UINT FDM_SETVALUE = WM_USER + 3;        // lParam: float, stored clamped to 0..1
constexpr UINT FDM_GETMODE = WM_USER + 4;         // -> FDMODE_*
constexpr UINT FDM_SETMODE = WM_USER + 5;         // low word: FDMODE_* (others ignored)
constexpr UINT FDM_GETUPPERLIMIT = WM_USER + 6;
constexpr UINT FDM_GETLOWERLIMIT = WM_USER + 7;
constexpr UINT FDM_SETUPPERLIMIT = WM_USER + 8; // lParam: float, top of the allowed range
constexpr UINT FDM_SETLOWERLIMIT = WM_USER + 9; // lParam: float, bottom of the allowed range
constexpr UINT FDM_GETMARKCOUNT = WM_USER + 10;
constexpr UINT FDM_GETMARK = WM_USER + 11;  // high word: mark index -> float, -1.0 out of range
constexpr UINT FDM_GETMARKS = WM_USER + 12; // -> const float* (valid until the marks change)
constexpr UINT FDM_CLEARMARKS = WM_USER + 13;
constexpr UINT FDM_ADDMARK = WM_USER + 14;      // lParam: float scale-mark position (at most 256)
constexpr UINT FDM_SETSCALESTEP = WM_USER + 15; // lParam: float; dual mode: the channel's, else both
constexpr UINT FDM_GETSMALLSTEP = WM_USER + 17;
constexpr UINT FDM_GETBIGSTEP = WM_USER + 18;
constexpr UINT FDM_SETDEFAULT = WM_USER + 19;   // lParam: float, target of Delete and of the marker
constexpr UINT FDM_SETSMALLSTEP = WM_USER + 20; // lParam: float (Up/Down); no repaint
constexpr UINT FDM_SETBIGSTEP = WM_USER + 21;   // lParam: float (PgUp/PgDn, Shift+Up/Down); no repaint
constexpr UINT FDM_GETVALUETEXT = WM_USER + 22; // high word: buffer length
constexpr UINT FDM_GETVALUETEXTLENGTH = WM_USER + 23;
constexpr UINT FDM_GETFORMAT = WM_USER + 24; // high word: buffer length
constexpr UINT FDM_GETFORMATLENGTH = WM_USER + 25;
constexpr UINT FDM_SETVALUETEXT = WM_USER + 26; // lParam: display text of the channel
constexpr UINT FDM_SETFORMAT = WM_USER + 27;    // lParam: unit format such as L"%s dB" (null: "%s")
constexpr UINT FDN_VALUE0 = WM_USER + 2001;     // 3025: wParam = proposed value of channel 0 (bits)
constexpr UINT FDN_VALUE1 = WM_USER + 2002;     // 3026: ... of channel 1
constexpr UINT FDN_TEXT0 = WM_USER + 2003;      // 3027: wParam = const wchar_t* typed for channel 0
constexpr UINT FDN_TEXT1 = WM_USER + 2004;      // 3028: ... for channel 1 (valid during the call)

// A unit format is no printf format: its first "%s" stands for the display text and "%%" for "%";
// everything else is shown as it is. Shown texts are at most 23 characters.

// ---- plate ("zephctrl_PLATE"): a value text with spin arrows and an in-place edit ---------------
constexpr UINT PLM_GETTEXT = WM_USER + 1; // high word: buffer length
constexpr UINT PLM_GETTEXTLENGTH = WM_USER + 2;
constexpr UINT PLM_GETFORMAT = WM_USER + 3;
constexpr UINT PLM_GETFORMATLENGTH = WM_USER + 4;
constexpr UINT PLM_SETTEXT = WM_USER + 5;   // lParam: display text
constexpr UINT PLM_SETFORMAT = WM_USER + 6; // lParam: unit format (null: "%s")
constexpr UINT PLN_TEXT = WM_USER + 2301;   // 3325: wParam = const wchar_t* typed (valid during the call)
constexpr UINT PLN_STEP = WM_USER + 2302;   // 3326: wParam 1 upper arrow, 0 lower arrow

// ---- LED ("zephctrl_LED") -----------------------------------------------------------------------
enum { LED_YELLOW = 0, LED_GREEN = 1, LED_RED = 2 };
constexpr UINT LDM_GETSTATE = WM_USER + 1; // -> 0 or 1
constexpr UINT LDM_SETSTATE = WM_USER + 2; // lParam: nonzero = on
constexpr UINT LDM_GETCOLOR = WM_USER + 3;
constexpr UINT LDM_SETCOLOR = WM_USER + 4; // lParam: LED_* (others ignored)

// ---- meter ("zephctrl_METER") and gain-reduction meter ("zephctrl_REDUCMETER") -------------------
constexpr UINT MTM_GETVALUE = WM_USER + 1; // -> float bits
constexpr UINT MTM_SETVALUE = WM_USER + 2; // lParam: linear value (float); bar of 40 log10, -70..0

// ---- VU meter ("zephctrl_VUMETER") --------------------------------------------------------------
constexpr UINT VUM_GETLEVEL = WM_USER + 1; // low word: channel 0/1 -> float bits
constexpr UINT VUM_SETLEVEL = WM_USER + 2; // low word: channel 0/1; lParam: linear level (float)
constexpr UINT VUM_GETPEAK = WM_USER + 3;
constexpr UINT VUM_SETPEAK = WM_USER + 4; // lParam: linear peak (float); readout in whole dB below 0

// ---- plot ("zephctrl_PLOT"), also answered by the graph and frequency plots ---------------------
enum {
    PMK_NONE = 0,         // not drawn, not hit
    PMK_VLINE_TOP = 1,    // dotted vertical line at pos, handle at the top
    PMK_VLINE_BOTTOM = 2, // dotted vertical line at pos, handle at the bottom
    PMK_VLINE_FREE = 3,   // solid vertical line at pos, handle at height pos2
    PMK_VLINE_FROM = 4,   // solid vertical line at pos from height pos2 down, handle on top
    PMK_HLINE_LEFT = 5,   // dotted horizontal line at pos, handle at the left
    PMK_HLINE_RIGHT = 6,  // dotted horizontal line at pos, handle at the right
    PMK_HLINE_FREE = 7,   // solid horizontal line at pos, handle at x pos2
    PMK_LEFT = 8,         // red handle at the left edge, height pos
    PMK_RIGHT = 9,        // red handle at the right edge, height pos
    PMK_TOP = 10,         // red handle at the top edge, x pos
    PMK_BOTTOM = 11,      // red handle at the bottom edge, x pos
};
// Handle styles: 0 a 5x5 square; 1 with a vertical spike; 2 horizontal; 3 both.
// Marker and grid-line index in the low word of wParam; at most 256 markers and lines each.
// Message 1025 answers the curve mode too.
constexpr UINT PTM_SETMARKERCOUNT = WM_USER + 2; // lParam: count; new markers are PMK_NONE
constexpr UINT PTM_GETMARKERKIND = WM_USER + 3;
constexpr UINT PTM_SETMARKERKIND = WM_USER + 4; // lParam: PMK_*
constexpr UINT PTM_GETMARKERSTYLE = WM_USER + 5;
constexpr UINT PTM_SETMARKERSTYLE = WM_USER + 6; // lParam: style
constexpr UINT PTM_GETMARKERPOS = WM_USER + 7;   // -> float bits
constexpr UINT PTM_SETMARKERPOS = WM_USER + 8;   // lParam: float, fraction of the plot
constexpr UINT PTM_GETMARKERPOS2 = WM_USER + 9;
constexpr UINT PTM_SETMARKERPOS2 = WM_USER + 10;
constexpr UINT PTM_GETCURVEMODE = WM_USER + 11;
constexpr UINT PTM_SETCURVEMODE = WM_USER + 12; // lParam: 0 curve 0 red; 1 also curve 1 grey below it;
                                                // 2 curve 0 grey, curve 1 red on top
constexpr UINT PTM_GETYGRIDCOUNT = WM_USER + 21;
constexpr UINT PTM_SETYGRIDCOUNT = WM_USER + 22; // lParam: horizontal lines; positions 0, no labels
constexpr UINT PTM_GETYGRIDPOS = WM_USER + 23;
constexpr UINT PTM_SETYGRIDPOS = WM_USER + 24; // lParam: float, height fraction
constexpr UINT PTM_GETYGRIDLABEL = WM_USER + 25;
constexpr UINT PTM_GETYGRIDLABELLENGTH = WM_USER + 26;
constexpr UINT PTM_SETYGRIDLABEL = WM_USER + 27;
constexpr UINT PTM_GETXGRIDCOUNT = WM_USER + 31;
constexpr UINT PTM_SETXGRIDCOUNT = WM_USER + 32; // lParam: vertical lines
constexpr UINT PTM_GETXGRIDPOS = WM_USER + 33;
constexpr UINT PTM_SETXGRIDPOS = WM_USER + 34; // lParam: float, width fraction
constexpr UINT PTM_GETXGRIDLABEL = WM_USER + 35;
constexpr UINT PTM_GETXGRIDLABELLENGTH = WM_USER + 36;
constexpr UINT PTM_SETXGRIDLABEL = WM_USER + 37;
// Plot notifications carry no window: a page with two plots asks which one has the focus.
constexpr UINT PTN_MARKERPOS = WM_USER + 2401;  // 3425: wParam marker, lParam proposed pos (bits)
constexpr UINT PTN_MARKERPOS2 = WM_USER + 2402; // 3426: wParam marker, lParam proposed pos2 (bits)
constexpr UINT PTN_MARKERDONE = WM_USER + 2403; // 3427: wParam marker: the drag has ended
constexpr UINT PTN_DBLCLK = WM_USER + 2404;     // 3428: wParam x fraction, lParam y fraction (bits)

// ---- graph plot ("zephctrl_GRAPHPLOT") ----------------------------------------------------------
// Fills y[i] with the client y of curve `curve` at column plotRect->left + i, for i = 0 ..
// plotRect->right - plotRect->left. Called on the user-interface thread during GPM_UPDATE.
typedef void(WINAPI* GraphPlotCallback)(LPARAM userData, int curve, const RECT* plotRect, int* y);
constexpr UINT GPM_UPDATE = WM_USER + 57; // wParam / lParam nonzero: compute curve 0 / 1; repaints
// lParam: GraphPlotCallback. Taken only when sent from the control's own thread; a message sent
// from another thread or process (InSendMessage) changes nothing.
constexpr UINT GPM_SETCALLBACK = WM_USER + 58;
constexpr UINT GPM_GETCALLBACK = WM_USER + 59;
constexpr UINT GPM_SETUSERDATA = WM_USER + 60; // lParam: first argument of the callback
constexpr UINT GPM_GETUSERDATA = WM_USER + 61;

// ---- frequency-response plot ("zephctrl_FREQPLOT") ----------------------------------------------
// The magnitude of a cascade of second-order sections, 20 Hz .. 20 kHz on a log axis. A section is
// a record of five doubles b0, b1, b2, a1, a2 (the framework's BiquadSection has exactly this
// layout) for y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2]. The plot keeps the
// pointers and reads the records at each GPM_UPDATE; they must outlive the plot. None of these
// messages repaints: send GPM_UPDATE afterwards. Curve in the low word of wParam unless said.
struct ZephBiquadSection {
    double b0, b1, b2, a1, a2;
};
static_assert(sizeof(ZephBiquadSection) == 40, "five doubles");
constexpr UINT FPM_GETCAPACITY = WM_USER + 41;
constexpr UINT FPM_SETCAPACITY = WM_USER + 42; // lParam: section pointers per curve, 0..256; clears them
constexpr UINT FPM_GETSECTION = WM_USER + 43;  // low word: section; high word: curve
// Low word: section; high word: curve; lParam: record. Taken only when sent from the control's own
// thread; a message sent from another thread or process (InSendMessage) changes nothing.
constexpr UINT FPM_SETSECTION = WM_USER + 44;
constexpr UINT FPM_GETOFFSET = WM_USER + 45;
constexpr UINT FPM_SETOFFSET = WM_USER + 46; // lParam: float added to the curve's linear magnitude
constexpr UINT FPM_GETSAMPLERATE = WM_USER + 47;
constexpr UINT FPM_SETSAMPLERATE = WM_USER + 48; // lParam: float Hz (44100 at creation)
constexpr UINT FPM_GETRANGE = WM_USER + 49;
constexpr UINT FPM_SETRANGE = WM_USER + 50; // lParam: float dB spanned by the height (80)
constexpr UINT FPM_GETTOP = WM_USER + 51;
constexpr UINT FPM_SETTOP = WM_USER + 52; // lParam: float dB at the top (20)
constexpr UINT FPM_GETSECTIONCOUNT = WM_USER + 53;
constexpr UINT FPM_SETSECTIONCOUNT = WM_USER + 54; // lParam: sections used, at most the capacity
