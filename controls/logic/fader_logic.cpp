/*
 * Holds the fader's window-independent layout and value logic. faderGeometry derives the pixel
 * layout from size, caption height and mode, and the other functions take that geometry with the
 * two channel records. With it they map values to pixels and back, classify pointer hits, turn
 * drags and keys into proposed values, move the channel selection, and build the scale lines,
 * value-box texts and edit rectangle. A drag calls faderGrab once, then faderDragValue for each
 * move with the same FaderGrab, which is the only state written here. Proposed values are never
 * clamped to 0..1.
 */
#include "fader_logic.h"

#include <algorithm>
#include <cmath>

#include "numeric.h"
#include "text_format.h"

namespace logic {

FaderGeometry faderGeometry(int width, int height, int captionHeight, int mode) {
    FaderGeometry g;
    g.width = width;
    g.height = height;
    g.cx = width / 2;
    g.mode = mode;
    g.twoChannels = mode == kFaderStereo || mode == kFaderDual;
    // The track starts 18 pixels below the caption; a negative caption height counts as 0. With
    // height 200 and caption 16: trackTop 34, trackLength 200-34-46 = 120, or 107 with two
    // channels, whose button row then sits at y 162.
    g.trackTop = 18 + std::max(captionHeight, 0);
    g.valueBoxHeight = 25;
    g.valueBoxTop = height - 25;
    g.trackLength = height - g.trackTop - 46;
    if (g.twoChannels) {
        g.trackLength -= 13;
        g.channelRowTop = height - 38;
        g.channelRowHeight = 10;
    }
    return g;
}

float faderLimitedValue(const FaderChannel& ch) {
    float v = ch.value;
    // Upper limit first, so when lowerLimit exceeds upperLimit the lower limit wins.
    if (v > ch.upperLimit) v = ch.upperLimit;
    if (v < ch.lowerLimit) v = ch.lowerLimit;
    return v;
}

int faderValueY(const FaderGeometry& g, double v) {
    const int length = std::max(g.trackLength, 0);
    // Value 1 maps to trackTop and 0 to the track bottom; with trackTop 34 and length 120, v 0.5
    // gives 34+120-60 = 94. A negative track length counts as 0.
    return g.trackTop + length - truncClamped(v * length);
}

int faderKnobTop(const FaderGeometry& g, const FaderChannel& ch) {
    // The knob is 32 pixels high, centred on the limited value's y.
    return faderValueY(g, faderLimitedValue(ch)) - 16;
}

namespace {

bool inside(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

} // namespace

int faderHitZone(const FaderGeometry& g, const FaderChannel ch[2], int x, int y) {
    const int cx = g.cx;
    const int top0 = faderKnobTop(g, ch[0]);
    // Knobs are tested before the default marker and the range bar, so a knob lying over them
    // takes the click. Two channels split the knob area into a 14-pixel left half for channel 0
    // and a right half for channel 1.
    if (!g.twoChannels) {
        if (inside(x, y, cx - 12, top0, cx + 12, top0 + 32)) return kZoneKnob0;
    } else {
        const int top1 = faderKnobTop(g, ch[1]);
        if (inside(x, y, cx - 14, top0, cx, top0 + 32)) return kZoneKnob0;
        if (inside(x, y, cx, top1, cx + 14, top1 + 32)) return kZoneKnob1;
    }
    const int half = g.twoChannels ? 18 : 16;
    const int markerY = faderValueY(g, ch[0].defaultValue);
    if (inside(x, y, cx - half, markerY - 5, cx + half, markerY + 5)) return kZoneDefaultMarker;
    const int length = std::max(g.trackLength, 0);
    const int barTop = g.trackTop + truncClamped(length * (1.0 - ch[0].upperLimit));
    const int barBottom = g.trackTop + truncClamped(length * (1.0 - ch[0].lowerLimit));
    // Both the marker and the range bar use channel 0's default and limits, even in dual mode.
    if (inside(x, y, cx - 1, barTop, cx + 2, barBottom)) return kZoneRangeBar;
    if (g.twoChannels && inside(x, y, 0, g.channelRowTop, g.width, g.channelRowTop + 10)) {
        // Stereo: the outer quarters select one channel and the middle half both; dual has halves
        // only.
        if (g.mode == kFaderStereo) {
            if (x < g.width / 4) return kZoneButtonL;
            if (x < 3 * g.width / 4) return kZoneButtonLR;
            return kZoneButtonR;
        }
        return x < g.width / 2 ? kZoneButtonL : kZoneButtonR;
    }
    if (inside(x, y, 0, g.valueBoxTop, g.width, g.valueBoxTop + 25))
        return g.twoChannels && x >= g.width / 2 ? kZoneBox1 : kZoneBox0;
    return kZoneNone;
}

bool faderPointerValue(const FaderGeometry& g, int grabOffset, int y, float* value) {
    if (g.trackLength <= 0) return false;
    // Inverse of faderValueY, keeping the grab offset; with trackTop 34, length 120, offset 0 and
    // y 94 it gives 0.5. The result may lie outside 0..1.
    const double v = double(g.trackTop + g.trackLength - grabOffset - y) / g.trackLength;
    *value = static_cast<float>(v);
    return true;
}

FaderGrab faderGrab(const FaderGeometry& g, const FaderChannel ch[2], int channel, int pointerY) {
    FaderGrab grab;
    grab.channel = channel == 1 ? 1 : 0;
    grab.grabY = pointerY;
    // The offset keeps the knob from jumping to the pointer on grab; linkOffset uses the raw,
    // unlimited values.
    grab.grabOffset = faderValueY(g, faderLimitedValue(ch[grab.channel])) - pointerY;
    grab.linkOffset = ch[1 - grab.channel].value - ch[grab.channel].value;
    return grab;
}

bool faderDragValue(const FaderGeometry& g, FaderGrab* grab, int y, float* value) {
    // No value is proposed until the pointer has left the grab height once; after that moved stays
    // true even if the pointer returns.
    if (y != grab->grabY) grab->moved = true;
    if (!grab->moved) return false;
    return faderPointerValue(g, grab->grabOffset, y, value);
}

float faderArrowStep(const FaderSteps& steps, bool ctrl, bool shift) {
    // With smallStep 0.01: Ctrl gives 0.002, Ctrl+Shift 0.0005; Shift alone uses bigStep.
    if (shift && ctrl) return steps.smallStep * 0.05f;
    if (shift) return steps.bigStep;
    if (ctrl) return steps.smallStep * 0.2f;
    return steps.smallStep;
}

float faderKeyValue(FaderValueKey key, float value, float defaultValue, const FaderSteps& steps, bool ctrl,
                    bool shift) {
    switch (key) {
    case kKeyPageUp:
        return value + steps.bigStep;
    case kKeyPageDown:
        return value - steps.bigStep;
    case kKeyHome:
        // Home and End jump to the ends; the step keys return unclamped sums, and an unknown key
        // returns the value unchanged.
        return 1.0f;
    case kKeyEnd:
        return 0.0f;
    case kKeyUp:
        return value + faderArrowStep(steps, ctrl, shift);
    case kKeyDown:
        return value - faderArrowStep(steps, ctrl, shift);
    case kKeyDelete:
        return defaultValue;
    }
    return value;
}

int faderSelectedChannels(int mode, int selection) {
    // Bit 1 is channel 0 and bit 2 channel 1; mono always answers 1.
    if (mode == kFaderMono) return 1;
    if (selection == kSelectBoth) return 3;
    return selection == kSelectRight ? 2 : 1;
}

int faderSelectionLeft(int mode, int selection) {
    // Left moves from both to left, and from right to both in stereo or to left otherwise.
    if (selection == kSelectBoth) return kSelectLeft;
    if (selection == kSelectRight) return mode == kFaderStereo ? kSelectBoth : kSelectLeft;
    return selection;
}

int faderSelectionRight(int mode, int selection) {
    // Right moves from left to both in stereo, to right in dual, and stays in mono; from both it
    // goes to right.
    if (selection == kSelectLeft) {
        if (mode == kFaderStereo) return kSelectBoth;
        if (mode == kFaderDual) return kSelectRight;
        return selection;
    }
    if (selection == kSelectBoth) return kSelectRight;
    return selection;
}

namespace {

// Number of whole steps from `from` to the edge `to` (to - from has the sign of the direction),
// bounded by `bound`.
int stepsToEdge(double distance, double step, int bound) {
    if (!(distance >= 0.0)) return 0;
    const double n = std::floor(distance / step);
    if (!(n >= 0.0)) return 0;
    return n > bound ? bound : static_cast<int>(n);
}

} // namespace

std::vector<double> faderScaleValues(double defaultValue, double step, const std::vector<float>& marks,
                                     int trackLength) {
    std::vector<double> values;
    // Added marks replace the stepped scale entirely.
    if (!marks.empty()) {
        values.assign(marks.begin(), marks.end());
        return values;
    }
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(defaultValue)) return values;
    // One line per pixel at most on each side: more could not be told apart.
    const int bound = std::max(trackLength, 0) + 1;
    // The 0.001 margin lets a line that lands just past 0 or 1 by rounding still count. Default
    // 0.5 with step 0.25 gives 0.25, 0.0, 0.75, 1.0; the default itself is not included.
    const int below = stepsToEdge(defaultValue + 0.001, step, bound);
    const int above = stepsToEdge(1.001 - defaultValue, step, bound);
    values.reserve(below + above);
    for (int k = 1; k <= below; ++k)
        values.push_back(defaultValue - k * step);
    for (int k = 1; k <= above; ++k)
        values.push_back(defaultValue + k * step);
    return values;
}

FaderBoxTexts faderBoxTexts(int mode, bool editOpen, int selection, int dragZone,
                            const wchar_t* const formats[2], const wchar_t* const valueTexts[2]) {
    FaderBoxTexts t;
    // Stereo shows two boxes only while no edit is open; both then use format 1, and dual uses
    // each channel's own format.
    t.split = mode == kFaderDual || (mode == kFaderStereo && !editOpen);
    int f0 = 0, f1 = 0;
    if (mode == kFaderStereo && !editOpen) f0 = f1 = 1;
    if (mode == kFaderDual) f1 = 1;
    const wchar_t* format0 = formats[f0] ? formats[f0] : L"%s";
    const wchar_t* format1 = formats[f1] ? formats[f1] : L"%s";
    // The box under an open edit shows the bare format, not the value.
    t.text0 = editOpen && selection != kSelectRight ? std::wstring(format0)
                                                    : applyUnitFormat(format0, valueTexts[0]);
    t.text1 = editOpen && selection == kSelectRight ? std::wstring(format1)
                                                    : applyUnitFormat(format1, valueTexts[1]);
    // 3 or 4 name the edited box, left or right; 1 or 2 the pressed box; 0 neither.
    if (editOpen)
        t.state = selection == kSelectRight ? 4 : 3;
    else
        t.state = dragZone == kZoneBox0 ? 1 : dragZone == kZoneBox1 ? 2 : 0;
    return t;
}

int faderEditFormatChannel(int mode, int selection) {
    return mode == kFaderDual && selection == kSelectRight ? 1 : 0;
}

int faderEditTextChannel(int selection) {
    return selection == kSelectRight ? 1 : 0;
}

EditRect faderEditRect(const FaderGeometry& g, int mode, int selection, int prefixWidth, int suffixWidth) {
    EditRect r;
    r.left = 1;
    r.right = g.width - 2;
    if (mode == kFaderDual) {
        // Dual narrows the edit to its channel's half; width 61 gives right edge 29 for the left
        // half and left edge 31 for the right half.
        if (selection == kSelectLeft) r.right = (g.width - 1) / 2 - 1;
        if (selection == kSelectRight) r.left = (g.width - 1) / 2 + 1;
    }
    // The edit is narrowed by the caller's prefix and suffix widths and sits inside the box's
    // border, 21 pixels high.
    r.left += prefixWidth;
    r.right -= suffixWidth;
    r.top = g.valueBoxTop + 1;
    r.bottom = g.valueBoxTop + g.valueBoxHeight - 3;
    return r;
}

} // namespace logic
