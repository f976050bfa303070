// Value logic of the fader: layout, value <-> pixel, hit zones, drag and key proposals, scale lines,
// value-box texts and the in-place edit's extent. No window needed; the fader control paints and
// handles messages on top of these.
#pragma once

#include <string>
#include <vector>

namespace logic {

enum FaderMode { kFaderMono = 0, kFaderStereo = 1, kFaderDual = 2 };

// Channel selection of a two-channel fader.
enum FaderSelection { kSelectLeft = 0, kSelectBoth = 1, kSelectRight = 2 };

enum FaderZone {
    kZoneNone = 0,
    kZoneKnob0 = 1,
    kZoneKnob1 = 2,
    kZoneRangeBar = 3,
    kZoneDefaultMarker = 4,
    kZoneButtonL = 5,
    kZoneButtonLR = 6,
    kZoneButtonR = 7,
    kZoneBox0 = 8,
    kZoneBox1 = 9,
};

struct FaderGeometry {
    int width = 0, height = 0;
    int cx = 0; // width / 2
    int mode = kFaderMono;
    bool twoChannels = false;
    int trackTop = 0, trackLength = 0; // trackLength may be 0 or negative in a small window
    int channelRowTop = 0, channelRowHeight = 0;
    int valueBoxTop = 0, valueBoxHeight = 0;
};

// captionHeight: the control font's height plus external leading when the window has text, else 0.
FaderGeometry faderGeometry(int width, int height, int captionHeight, int mode);

// What the fader knows of one channel's value.
struct FaderChannel {
    float value = 0.0f;
    float defaultValue = 0.5f;
    float upperLimit = 1.0f;
    float lowerLimit = 0.0f;
};

// Value limited to at most upperLimit, then to at least lowerLimit.
float faderLimitedValue(const FaderChannel& ch);

// y(v) = trackTop + trackLength - trunc(v * trackLength), guarded.
int faderValueY(const FaderGeometry& g, double v);

// Top of channel c's knob picture (32 pixels high): 16 above the position of its limited value.
int faderKnobTop(const FaderGeometry& g, const FaderChannel& ch);

// Zone under (x, y) of an enabled fader (a disabled one has none); ch holds both channels.
int faderHitZone(const FaderGeometry& g, const FaderChannel ch[2], int x, int y);

// Value under pointer y for a knob grabbed grabOffset pixels off its value position (0 for a
// click on the range bar). False (no value) for a track of zero or negative length.
bool faderPointerValue(const FaderGeometry& g, int grabOffset, int y, float* value);

// A knob held by the mouse.
struct FaderGrab {
    int channel = 0;         // dragged channel
    int grabOffset = 0;      // y(limited value) - pointer y at the grab
    int grabY = 0;           // pointer y at the grab
    float linkOffset = 0.0f; // other channel's value minus the dragged one's
    bool moved = false;      // the pointer has left the grab row
};
FaderGrab faderGrab(const FaderGeometry& g, const FaderChannel ch[2], int channel, int pointerY);

// Value proposed for the pointer at y. Nothing (false) until the pointer has left the row it
// grabbed the knob on: the drag formula moves the value by up to one pixel's worth, so a click
// without a move must not propose it. Nothing either for a track of zero or negative length.
bool faderDragValue(const FaderGeometry& g, FaderGrab* grab, int y, float* value);

// Keys that propose a value.
enum FaderValueKey { kKeyPageUp, kKeyPageDown, kKeyHome, kKeyEnd, kKeyUp, kKeyDown, kKeyDelete };

struct FaderSteps {
    float smallStep = 0.02f;
    float bigStep = 0.1f;
};

// Up/Down step: small; Ctrl small*0.2; Shift big; Shift+Ctrl small*0.05.
float faderArrowStep(const FaderSteps& steps, bool ctrl, bool shift);

// Proposed (unclamped) value of a channel for a value key.
float faderKeyValue(FaderValueKey key, float value, float defaultValue, const FaderSteps& steps, bool ctrl,
                    bool shift);

// Channels a value key or a typed text acts on for a selection: bit 0 channel 0, bit 1 channel 1.
int faderSelectedChannels(int mode, int selection);

// Selection after Left / Right.
int faderSelectionLeft(int mode, int selection);
int faderSelectionRight(int mode, int selection);

// Values at which scale lines are drawn besides the two default lines: the marks when there are
// any, else default -+ k*step inside -0.001..1.001. The number of step lines on each side is
// counted from the range and the step and bounded by the track length, so no step or default,
// however odd, makes this long.
std::vector<double> faderScaleValues(double defaultValue, double step, const std::vector<float>& marks,
                                     int trackLength);

// What the value box shows.
struct FaderBoxTexts {
    std::wstring text0, text1;
    bool split = false; // two boxes
    int state = 0;      // value-box state 0..4
};
// formats / valueTexts: per channel, null for unset (a null format is "%s").
FaderBoxTexts faderBoxTexts(int mode, bool editOpen, int selection, int dragZone,
                            const wchar_t* const formats[2], const wchar_t* const valueTexts[2]);

// Which format and which value text the in-place edit of a selection uses.
int faderEditFormatChannel(int mode, int selection);
int faderEditTextChannel(int selection);

struct EditRect {
    int left, top, right, bottom;
};
// The in-place edit's rectangle; prefixWidth / suffixWidth: widths of the format's parts around
// the marker in the control font (splitUnitFormat).
EditRect faderEditRect(const FaderGeometry& g, int mode, int selection, int prefixWidth, int suffixWidth);

} // namespace logic
