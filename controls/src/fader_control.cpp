/*
 * Runs a vertical fader with one or two channels (mono, stereo, dual): knobs to drag, a range bar
 * and default marker to click, channel buttons, and a value box with an in-place edit. The user's
 * input never changes a channel value directly. Drags, clicks, keys and typed text are proposed to
 * the parent (FDN_VALUE0/1, FDN_TEXT0/1), which sets them back with FDM_SETVALUE. m_dragZone holds
 * the pressed zone from button down until release or capture loss, and Paint uses it for pressed
 * drawing. The layout is recomputed from size, caption and mode on each use, and work stops as
 * soon as a notification reports the fader destroyed.
 */
#include "fader_control.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "control_notify.h"
#include "edit_owner.h"
#include "fader_logic.h"
#include "painters.h"
#include "resource_ids.h"
#include "shared_gdi.h"
#include "text_format.h"
#include "zeph_ctrl_controls.h"

namespace {

using namespace logic;

// Scale marks a channel keeps at most; more could not be told apart on any track.
constexpr size_t kMaxMarks = 256;

// LineTo leaves out its end point, so a line from x0 to x1 covers x0 up to x1-1.
void line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

class FaderControl : public ControlBase {
public:
    // The line height of the control font is measured once, at creation; without a DC it stays 16.
    FaderControl(HWND window, const ControlClass* controlClass) : ControlBase(window, controlClass) {
        HDC dc = GetDC(window);
        if (dc) {
            HGDIOBJ old = SelectObject(dc, g_gdi.controlFont);
            TEXTMETRICW tm{};
            if (GetTextMetricsW(dc, &tm)) m_textHeight = tm.tmHeight + tm.tmExternalLeading;
            SelectObject(dc, old);
            ReleaseDC(window, dc);
        }
    }

    void Paint(HDC dc) override;
    // The rectangle spans the client width, inset by one, and runs 17 pixels past each end of the
    // track.
    void GetFocusRect(RECT* rect) override {
        const FaderGeometry g = geometry();
        const RECT rc = clientRect();
        *rect = RECT{rc.left + 1, g.trackTop - 17, rc.right - 1, g.trackTop + g.trackLength + 17};
    }
    void OnLButtonDown(UINT keys, int x, int y) override;
    void OnMouseMove(UINT keys, int x, int y) override;
    void OnLButtonUp(UINT keys, int x, int y) override;
    void OnLButtonDblClk(UINT keys, int x, int y) override;
    // Only the pressed zone is cleared; the grab and the cursor stay as they were.
    void OnCaptureLost() override {
        if (m_dragZone == kZoneNone) return;
        m_dragZone = kZoneNone;
        InvalidateRect(m_window, nullptr, TRUE);
    }
    bool OnKeyDown(UINT vkey, UINT keyFlags, UINT repeat) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The layout follows the current size, caption and mode whenever it is used.
    FaderGeometry geometry() const {
        // Without window text the geometry reserves no caption height.
        const RECT rc = clientRect();
        const bool caption = GetWindowTextLengthW(m_window) > 0;
        return faderGeometry(rc.right, rc.bottom, caption ? m_textHeight : 0, m_mode);
    }
    int hitZone(const FaderGeometry& g, int x, int y) const {
        // A disabled fader hits nothing, so no press, drag or cursor change starts on it.
        return enabled() ? faderHitZone(g, m_channel, x, y) : kZoneNone;
    }
    // FDN_VALUE0 / FDN_VALUE1; false when the handler destroyed the fader.
    bool propose(int channel, float value) {
        // The value goes in wParam and the window in lParam; a non-finite value sends nothing and
        // returns true.
        return SendFloatNotification(this, channel == 0 ? FDN_VALUE0 : FDN_VALUE1, value, true,
                                     reinterpret_cast<LPARAM>(m_window));
    }
    // The proposals of a held knob for the pointer at y.
    bool dragTo(const FaderGeometry& g, int y);
    // Proposes `values` for the selected channels, channel 0 first.
    template <class ValueOf> bool proposeSelected(ValueOf valueOf);
    void openEdit();
    void paintScaleSide(HDC dc, const FaderGeometry& g, int channel, bool right);

    // Value, default and limits of each channel; limits and default are stored as sent, without
    // clamping.
    FaderChannel m_channel[2];
    FaderSteps m_steps[2];
    float m_scaleStep[2] = {0.1f, 0.1f};
    std::vector<float> m_marks[2];
    std::wstring m_valueText[2];
    // Unit formats per channel; null from FDM_SETFORMAT restores "%s".
    std::wstring m_format[2] = {L"%s", L"%s"};
    int m_mode = kFaderMono;
    int m_textHeight = 16;
    int m_selection = kSelectLeft;
    // Only set by the middle stereo button, and cleared whenever the mode leaves stereo.
    bool m_linked = false;
    int m_dragZone = kZoneNone;
    // Filled by faderGrab at a knob press and read by faderDragValue on each move and at release.
    FaderGrab m_grab;
    EditOwner m_edit{InPlaceEdit::Variant::Fader};
};

// ---- painting ----------------------------------------------------------------------------------

void FaderControl::paintScaleSide(HDC dc, const FaderGeometry& g, int channel, bool right) {
    // Scale ticks run from 8 to 16 pixels off the track centre for one channel, and from 9 to 18
    // for two.
    const int cx = g.cx;
    const int inner = g.twoChannels ? 9 : 8, outer = g.twoChannels ? 18 : 16;
    const int x0 = right ? cx + inner : cx - inner;
    const int x1 = right ? cx + outer : cx - outer;
    std::vector<int> ys;
    const int yDefault = faderValueY(g, m_channel[channel].defaultValue);
    // The default value is framed by two ticks, one pixel below and one above its position.
    ys.push_back(yDefault + 1);
    ys.push_back(yDefault - 1);
    for (double v : faderScaleValues(m_channel[channel].defaultValue, m_scaleStep[channel], m_marks[channel],
                                     g.trackLength))
        ys.push_back(faderValueY(g, v));
    const RECT rc = clientRect();
    // The knob on the right side casts its shadow over the lines it covers.
    const int knobTop = faderKnobTop(g, m_channel[g.twoChannels ? 1 : 0]);
    const HPEN pen = g_gdi.pens[enabled() ? kPenWhite : kPenGrey];
    for (int y : ys) {
        if (y < rc.top || y >= rc.bottom) continue;
        SelectObject(dc, pen);
        line(dc, x0, y, x1, y);
        // Inside the right-side knob's shadow band, from knobTop+2 to knobTop+33, each tick is
        // redrawn grey except its outer two pixels. With knobTop 40, y = 50 gets this treatment.
        if (right && y > knobTop + 1 && y < knobTop + 34) {
            SelectObject(dc, g_gdi.pens[kPenGrey]);
            line(dc, x0, y, x1 - 2, y);
        }
    }
}

void FaderControl::Paint(HDC dc) {
    paintPanelBackground(dc);
    paintCaption(dc);
    const FaderGeometry g = geometry();
    const int cx = g.cx;
    const bool on = enabled();
    const RECT rc = clientRect();
    HGDIOBJ oldPen = SelectObject(dc, g_gdi.pens[kPenBlack]);

    // Track, with the parts outside the allowed range grey.
    if (g.trackLength > 0) {
        // The track is 3 pixels wide, from cx-1 to cx+1. Its grey out-of-range parts use channel
        // 0's limits in every mode and are clamped to the track, so a limit outside 0..1 greys at
        // most the whole track.
        const int top = g.trackTop, bottom = g.trackTop + g.trackLength;
        const RECT track{cx - 1, top, cx + 2, bottom};
        FillRect(dc, &track, g_gdi.brushes[on ? kBrushBlack : kBrushGrey]);
        if (on && m_channel[0].upperLimit < 1.0f) {
            const RECT above{cx - 1, top, cx + 2,
                             std::clamp(faderValueY(g, m_channel[0].upperLimit), top, bottom)};
            FillRect(dc, &above, g_gdi.brushes[kBrushGrey]);
        }
        if (on && m_channel[0].lowerLimit > 0.0f) {
            const RECT below{cx - 1, std::clamp(faderValueY(g, m_channel[0].lowerLimit), top, bottom), cx + 2,
                             bottom};
            FillRect(dc, &below, g_gdi.brushes[kBrushGrey]);
        }
    }

    // Knob shadows, two lines thick, under and right of the pictures.
    const int top0 = faderKnobTop(g, m_channel[0]);
    // A knob picture is 32 pixels tall; the lambda puts two shadow lines just below it, at top+32
    // and top+33, and two up its right edge.
    const int top1 = faderKnobTop(g, m_channel[1]);
    SelectObject(dc, g_gdi.pens[kPenBlack]);
    auto shadow = [&](int left, int right, int top) {
        MoveToEx(dc, left, top + 32, nullptr);
        LineTo(dc, right, top + 32);
        LineTo(dc, right, top + 1);
        MoveToEx(dc, left, top + 33, nullptr);
        LineTo(dc, right + 1, top + 33);
        LineTo(dc, right + 1, top + 1);
    };
    if (!g.twoChannels) {
        shadow(cx - 9, cx + 12, top0);
    } else {
        shadow(cx - 11, cx + 1, top0);
        shadow(cx + 1, cx + 14, top1);
    }

    // Scale: the left side by channel 0, the right by channel 1 in dual mode.
    paintScaleSide(dc, g, 0, false);
    // Outside dual mode both sides of the scale are drawn from channel 0.
    paintScaleSide(dc, g, m_mode == kFaderDual ? 1 : 0, true);

    // Knobs.
    if (!g.twoChannels) {
        // Mono draws one 23-pixel knob for channel 0; channel 1's knob top only feeds the unused
        // shadow branch.
        BlitBitmap(dc, cx - 11, top0, 23, 32, LibraryBitmap(on ? IDB_KNOB : IDB_KNOB_DISABLED), 0, 0);
    } else {
        const bool focus = hasFocus();
        // With the focus, the unselected knob is dimmed unless it is the one being dragged.
        // Selection right while dragging knob 0 keeps the left knob bright.
        const bool dimLeft = !on || (focus && m_selection == kSelectRight && m_dragZone != kZoneKnob0);
        const bool dimRight = !on || (focus && m_selection == kSelectLeft && m_dragZone != kZoneKnob1);
        BlitBitmap(dc, cx - 13, top0, 14, 32, LibraryBitmap(dimLeft ? IDB_KNOB_LEFT_DIM : IDB_KNOB_LEFT), 0,
                   0);
        BlitBitmap(dc, cx, top1, 14, 32, LibraryBitmap(dimRight ? IDB_KNOB_RIGHT_DIM : IDB_KNOB_RIGHT), 0, 0);

        // Channel buttons.
        const int w = g.width, rowTop = g.channelRowTop, rowBottom = rowTop + g.channelRowHeight;
        // Stereo splits the row into quarter, half and quarter: width 60 gives 0-15, 15-45 and
        // 45-60. The middle button is drawn selected only while linked with both selected.
        if (m_mode == kFaderStereo) {
            DrawButtonFace(dc, RECT{0, rowTop, w / 4, rowBottom}, m_skin, L"", m_selection == kSelectLeft,
                           m_dragZone == kZoneButtonL, true);
            DrawButtonFace(dc, RECT{w / 4, rowTop, 3 * w / 4, rowBottom}, m_skin, L"",
                           m_linked && m_selection == kSelectBoth, m_dragZone == kZoneButtonLR, true);
            DrawButtonFace(dc, RECT{3 * w / 4, rowTop, w, rowBottom}, m_skin, L"",
                           m_selection == kSelectRight, m_dragZone == kZoneButtonR, true);
        } else {
            DrawButtonFace(dc, RECT{0, rowTop, w / 2, rowBottom}, m_skin, L"", m_selection == kSelectLeft,
                           m_dragZone == kZoneButtonL, true);
            DrawButtonFace(dc, RECT{w / 2, rowTop, w, rowBottom}, m_skin, L"", m_selection == kSelectRight,
                           m_dragZone == kZoneButtonR, true);
        }
    }

    // Value box.
    const wchar_t* formats[2] = {m_format[0].c_str(), m_format[1].c_str()};
    // faderBoxTexts picks the box state, the texts and the split from the mode, the open edit, the
    // selection and the pressed zone.
    const wchar_t* texts[2] = {m_valueText[0].c_str(), m_valueText[1].c_str()};
    FaderBoxTexts box = faderBoxTexts(m_mode, m_edit.open(), m_selection, m_dragZone, formats, texts);
    if (m_edit.open()) { // the bare format is drawn split at its marker beside the edit
        box.text0 = unescapePercent(box.text0);
        box.text1 = unescapePercent(box.text1);
    }
    // A disabled fader draws the box with null texts.
    DrawValueBox(dc, RECT{0, g.valueBoxTop, g.width + 1, rc.bottom}, box.state,
                 on ? box.text0.c_str() : nullptr, on ? box.text1.c_str() : nullptr, box.split, false);
    SelectObject(dc, oldPen);
}

// ---- mouse and keys -------------------------------------------------------------------------------

bool FaderControl::dragTo(const FaderGeometry& g, int y) {
    // A position that faderDragValue rejects proposes nothing and reports the fader still alive.
    float v;
    if (!faderDragValue(g, &m_grab, y, &v)) return true;
    // Grab and link state are read before the first proposal, so the second follows the state at
    // the press, whatever the parent's handler sets. With offset -0.1 and v = 0.5 the linked
    // channel gets 0.4.
    const int channel = m_grab.channel;
    const float linkOffset = m_grab.linkOffset;
    const bool both = m_linked && m_selection == kSelectBoth;
    if (!propose(channel, v)) return false;
    if (both && !propose(1 - channel, linkOffset + v)) return false;
    InvalidateRect(m_window, nullptr, TRUE);
    return true;
}

void FaderControl::OnLButtonDown(UINT keys, int x, int y) {
    // The base call takes the focus first.
    ControlBase::OnLButtonDown(keys, x, y);
    const FaderGeometry g = geometry();
    m_dragZone = hitZone(g, x, y);
    if (m_dragZone == kZoneNone) return;
    // Every zone captures, so that the release is seen even outside the window and can be checked
    // against the pressed zone.
    SetCapture(m_window);
    if (m_dragZone == kZoneKnob0 || m_dragZone == kZoneKnob1) {
        SetCursor(LibraryCursor(IDC_ZEPH_DRAG));
        // The channel is the zone minus one.
        m_grab = faderGrab(g, m_channel, m_dragZone - 1, y);
    }
    // Range bar and default marker have no pressed picture, so pressing them does not repaint.
    if (m_dragZone != kZoneRangeBar && m_dragZone != kZoneDefaultMarker)
        InvalidateRect(m_window, nullptr, TRUE);
}

void FaderControl::OnMouseMove(UINT, int x, int y) {
    const FaderGeometry g = geometry();
    // A held knob proposes on every move. Other pressed zones wait for the release, and only an
    // idle fader updates the hover cursor.
    if (m_dragZone == kZoneKnob0 || m_dragZone == kZoneKnob1) {
        dragTo(g, y);
        return;
    }
    if (m_dragZone != kZoneNone) return;
    const int zone = hitZone(g, x, y);
    if (zone == kZoneKnob0 || zone == kZoneKnob1)
        SetCursor(LibraryCursor(IDC_ZEPH_KNOB));
    else if (zone == kZoneRangeBar || zone == kZoneDefaultMarker)
        SetCursor(LibraryCursor(IDC_ZEPH_POINT));
    else
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

template <class ValueOf> bool FaderControl::proposeSelected(ValueOf valueOf) {
    // Bit 1 stands for channel 0 and bit 2 for channel 1: stereo with both selected gives 3. The
    // second proposal is skipped when the first destroyed the fader.
    const int channels = faderSelectedChannels(m_mode, m_selection);
    if ((channels & 1) && !propose(0, valueOf(0))) return false;
    if ((channels & 2) && !propose(1, valueOf(1))) return false;
    return true;
}

void FaderControl::OnLButtonUp(UINT, int x, int y) {
    const int zone = m_dragZone;
    if (zone == kZoneNone) return;
    const FaderGeometry g = geometry();
    const bool sameZone = hitZone(g, x, y) == zone;
    // The press ends first: handlers of the notifications below see an idle fader.
    m_dragZone = kZoneNone;
    // The invalidation below comes before the switch, so changes to the selection or link made
    // there show in the coming paint.
    ReleaseCapture();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    InvalidateRect(m_window, nullptr, TRUE);

    switch (zone) {
    case kZoneKnob0:
    case kZoneKnob1:
        // A knob release proposes its final position even when released off the knob.
        dragTo(g, y);
        return;
    case kZoneRangeBar: {
        float v;
        // Each selected channel gets the same value, read from the pointer with channel 0's
        // geometry, and only when released over the bar.
        if (sameZone && faderPointerValue(g, 0, y, &v)) proposeSelected([v](int) { return v; });
        return;
    }
    case kZoneDefaultMarker:
        // Here each selected channel goes back to its own default.
        if (sameZone) proposeSelected([this](int c) { return m_channel[c].defaultValue; });
        return;
    case kZoneButtonL:
        if (sameZone) m_selection = kSelectLeft;
        return;
    case kZoneButtonLR:
        if (!sameZone) return;
        // A first click selects both channels, a second links them, a third unlinks them, each
        // only when released over the button.
        if (m_selection == kSelectBoth) m_linked = !m_linked;
        m_selection = kSelectBoth;
        return;
    case kZoneButtonR:
        if (sameZone) m_selection = kSelectRight;
        return;
    case kZoneBox0:
    case kZoneBox1:
        if (!sameZone) return;
        // A click on a channel's box selects that channel and opens the edit over it.
        m_selection = zone == kZoneBox0 ? kSelectLeft : kSelectRight;
        openEdit();
        return;
    default:
        return;
    }
}

void FaderControl::OnLButtonDblClk(UINT, int x, int y) {
    // Works only in stereo mode; the clicks of the double click have already run through the press
    // and release handlers.
    if (m_mode != kFaderStereo) return;
    const int zone = hitZone(geometry(), x, y);
    if (zone == kZoneKnob0) {
        // Swap: the right channel takes the left value, then the left takes the right value as
        // it is once the first proposal has been handled.
        if (!propose(1, m_channel[0].value)) return;
        propose(0, m_channel[1].value);
    } else if (zone == kZoneKnob1) {
        // A double click on the right knob only copies the right value to the left channel.
        propose(0, m_channel[1].value);
    }
}

bool FaderControl::OnKeyDown(UINT vkey, UINT, UINT) {
    // Ctrl and Shift are read as they are when the key is handled, and faderKeyValue takes them as
    // given.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    FaderValueKey key;
    switch (vkey) {
    case VK_SPACE:
        openEdit();
        return true;
    case VK_PRIOR:
        key = kKeyPageUp;
        break;
    case VK_NEXT:
        key = kKeyPageDown;
        break;
    case VK_HOME:
        key = kKeyHome;
        break;
    case VK_END:
        key = kKeyEnd;
        break;
    case VK_UP:
        key = kKeyUp;
        break;
    case VK_DOWN:
        key = kKeyDown;
        break;
    case VK_DELETE:
        key = kKeyDelete;
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        // Left and Right only move the selection, with no notification, and repaint only when it
        // changes.
        const int selection = vkey == VK_LEFT ? faderSelectionLeft(m_mode, m_selection)
                                              : faderSelectionRight(m_mode, m_selection);
        if (selection != m_selection) {
            m_selection = selection;
            InvalidateRect(m_window, nullptr, TRUE);
        }
        return true;
    }
    default:
        return false;
    }
    // Each selected channel gets a key value from its own value, default and steps.
    proposeSelected([&](int c) {
        return faderKeyValue(key, m_channel[c].value, m_channel[c].defaultValue, m_steps[c], ctrl, shift);
    });
    return true;
}

void FaderControl::openEdit() {
    const FaderGeometry g = geometry();
    // The format and text channels come from the mode and the selection. The edit rectangle leaves
    // room for the measured prefix and suffix widths, and dual mode uses the narrow font.
    const int formatChannel = faderEditFormatChannel(m_mode, m_selection);
    const FormatPartWidths widths = MeasureFormatParts(m_window, m_format[formatChannel].c_str());
    const EditRect r = faderEditRect(g, m_mode, m_selection, widths.prefix, widths.suffix);
    m_edit.Open(m_window, RECT{r.left, r.top, r.right, r.bottom},
                m_valueText[faderEditTextChannel(m_selection)], m_mode == kFaderDual);
    const RECT strip{0, g.valueBoxTop, g.width, g.valueBoxTop + g.valueBoxHeight};
    // Only the value box strip is repainted; an edit that was already open is replaced by Open.
    InvalidateRect(m_window, &strip, TRUE);
}

// ---- messages -------------------------------------------------------------------------------------

bool FaderControl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Every message gets its float parsed and its result preset to 0, including messages that use
    // neither.
    const int c = LOWORD(wParam);
    const bool valid = c <= 1;
    float f = 0.0f;
    const bool finite = FiniteFloatParam(lParam, &f);
    *result = 0;
    switch (message) {
    case CTLM_EDITDONE: {
        std::wstring text;
        // A committed edit ends any pressed zone, and the repaint removes the split drawing.
        if (!m_edit.Done(wParam, &text)) return true; // a notice of an edit closed before
        m_dragZone = kZoneNone;
        InvalidateRect(m_window, nullptr, TRUE);
        // An empty text means Escape, loss of focus or blank input, and proposes nothing.
        if (text.empty()) return true;
        const int channels = faderSelectedChannels(m_mode, m_selection);
        // The pointer is to a local string, so it is only usable while the parent handles the
        // notification.
        const WPARAM typed = reinterpret_cast<WPARAM>(text.c_str());
        // FDN_TEXT1 is not sent when FDN_TEXT0's handler destroyed the fader.
        if ((channels & 1) && !SendNotification(this, FDN_TEXT0, typed, reinterpret_cast<LPARAM>(m_window)))
            return true;
        if (channels & 2) SendNotification(this, FDN_TEXT1, typed, reinterpret_cast<LPARAM>(m_window));
        return true;
    }
    // Getters.
    case FDM_GETVALUE:
        *result = valid ? ZephFloatToBits(m_channel[c].value) : 0;
        return true;
    case FDM_GETLIMITEDVALUE:
        *result = valid ? ZephFloatToBits(faderLimitedValue(m_channel[c])) : 0;
        return true;
    case FDM_GETMODE:
        *result = m_mode;
        return true;
    case FDM_GETUPPERLIMIT:
        *result = valid ? ZephFloatToBits(m_channel[c].upperLimit) : 0;
        return true;
    case FDM_GETLOWERLIMIT:
        *result = valid ? ZephFloatToBits(m_channel[c].lowerLimit) : 0;
        return true;
    case FDM_GETMARKCOUNT:
        *result = valid ? static_cast<LRESULT>(m_marks[c].size()) : 0;
        return true;
    case FDM_GETMARK: {
        // The mark index is the high word; an index out of range, or a channel above 1, returns
        // the bits of -1.0f.
        const size_t index = HIWORD(wParam);
        *result = ZephFloatToBits(valid && index < m_marks[c].size() ? m_marks[c][index] : -1.0f);
        return true;
    }
    case FDM_GETMARKS:
        *result = valid && !m_marks[c].empty() ? reinterpret_cast<LRESULT>(m_marks[c].data()) : 0;
        return true;
    case FDM_GETSMALLSTEP:
        *result = valid ? ZephFloatToBits(m_steps[c].smallStep) : 0;
        return true;
    case FDM_GETBIGSTEP:
        *result = valid ? ZephFloatToBits(m_steps[c].bigStep) : 0;
        return true;
    case FDM_GETVALUETEXT:
        *result = valid ? copyTextOut(m_valueText[c], wParam, lParam) : 0;
        return true;
    case FDM_GETVALUETEXTLENGTH:
        *result = valid ? static_cast<LRESULT>(m_valueText[c].size()) : 0;
        return true;
    case FDM_GETFORMAT:
        *result = valid ? copyTextOut(m_format[c], wParam, lParam) : 0;
        return true;
    case FDM_GETFORMATLENGTH:
        *result = valid ? static_cast<LRESULT>(m_format[c].size()) : 0;
        return true;

    // Setters without repaint.
    case FDM_SETSMALLSTEP:
        // Step setters store without marking dirty and return before applyRedraw, so they never
        // repaint.
        if (valid && finite) m_steps[c].smallStep = f;
        return true;
    case FDM_SETBIGSTEP:
        if (valid && finite) m_steps[c].bigStep = f;
        return true;

    // Setters with the redraw flag.
    case FDM_SETVALUE:
        // Out-of-range values are clamped to 0..1: +infinity gives 1, -infinity gives 0.
        if (valid) setValue(m_channel[c].value, f > 1.0f ? 1.0f : f >= 0.0f ? f : 0.0f); // not a number: 0
        break;
    case FDM_SETMODE: {
        // Modes above kFaderDual are ignored. A new mode resets the selection to both in stereo
        // and to left otherwise, and clears the link outside stereo.
        const int mode = LOWORD(wParam);
        if (mode <= kFaderDual && mode != m_mode) {
            m_mode = mode;
            m_selection = mode == kFaderStereo ? kSelectBoth : kSelectLeft;
            if (mode != kFaderStereo) m_linked = false;
            markDirty();
        }
        break;
    }
    case FDM_SETUPPERLIMIT:
        if (valid && finite) setValue(m_channel[c].upperLimit, f);
        break;
    case FDM_SETLOWERLIMIT:
        if (valid && finite) setValue(m_channel[c].lowerLimit, f);
        break;
    case FDM_CLEARMARKS:
        // Clearing marks dirty even for an invalid channel.
        if (valid) m_marks[c].clear();
        markDirty();
        break;
    case FDM_ADDMARK:
        // A full list of 256 marks, or a non-finite mark, is dropped silently, though the fader is
        // still marked dirty.
        if (valid && finite && m_marks[c].size() < kMaxMarks) m_marks[c].push_back(f);
        markDirty();
        break;
    case FDM_SETSCALESTEP:
        if (valid && finite) {
            // Outside dual mode both channels take the step whatever c is, since both scale sides
            // are then drawn from channel 0.
            if (m_mode == kFaderDual) {
                setValue(m_scaleStep[c], f);
            } else {
                setValue(m_scaleStep[0], f);
                setValue(m_scaleStep[1], f);
            }
        }
        break;
    case FDM_SETDEFAULT:
        if (valid && finite) setValue(m_channel[c].defaultValue, f);
        break;
    case FDM_SETVALUETEXT:
        if (valid) setValue(m_valueText[c], textFromParam(lParam));
        break;
    case FDM_SETFORMAT:
        if (valid) setValue(m_format[c], lParam ? textFromParam(lParam) : std::wstring(L"%s"));
        break;
    default:
        return false;
    }
    // Setters reach this point with the result already 0 and apply the redraw flag of the high
    // word.
    applyRedraw(wParam);
    return true;
}

} // namespace

// Nothrow new gives null on failure, and the window procedure then falls back to a plain
// ControlBase.
ControlBase* CreateFaderControl(HWND window, const ControlClass* controlClass) {
    return new (std::nothrow) FaderControl(window, controlClass);
}
