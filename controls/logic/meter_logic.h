// Value logic of the level meters and the LED: bar heights, peak readout, LED picture cell.
#pragma once

namespace logic {

// Meter and gain-reduction meter: d = 40 log10(value) limited to -70..0 (not a number and values
// of 0 and below: -70); the bar is -3 trunc(d) pixels, 0..210, growing down from the top.
int meterBarHeight(float value);

// VU meter: d = 20 log10(level) limited to -50..+10 (not a number, 0 and below: -50);
// bar trunc(d) * 3 + 150 pixels, 0..180.
int vuBarHeight(float level);

struct PeakReadout {
    int tens = 9, units = 9;
    bool over = false;
};
// Whole dB the peak lies below full scale, 0..99; above full scale `over` (readout 00).
// Not a number, 0 and below read as the bottom of the scale (99).
PeakReadout vuPeakReadout(float peak);

// x offset of the LED's picture in its strip: colour * 30 + on * 15 + 15.
inline int ledCell(int color, bool on) {
    return color * 30 + (on ? 15 : 0) + 15;
}

// LED colours 0 yellow, 1 green, 2 red; others are refused.
inline bool ledColorValid(long long color) {
    return color >= 0 && color <= 2;
}

} // namespace logic
