/*
 * Carries out the row-driven conversions declared in param_mapping.h: clamping and grid snapping,
 * stored-to-display mappings and their inverses, controller and MIDI values, text formatting and
 * parsing, and clamping of a whole loaded program. Each function takes its constants only from the
 * ParamRow it is given and keeps no state, so the functions can be called in any order.
 */
#include "param_mapping.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "time_text.h"

float ClampStored(const ParamRow& row, float v) {
    v = ClampValue(v, row.minValue, row.maxValue);
    if (row.mapping == ParamMapping::Grid && row.steps > 0)
        v = static_cast<float>(std::floor(static_cast<double>(v) * row.steps + 0.5) / row.steps);
    return v;
}

double DisplayValue(const ParamRow& row, float stored) {
    const double x = stored;
    switch (row.mapping) {
    case ParamMapping::Centred:
        // Example with a = 200: stored 0.75 shows as 50, and stored 0 shows as -100.
        return (x - 0.5) * row.a;
    case ParamMapping::Percent:
        return x * 100.0;
    case ParamMapping::Exponential:
        return row.a * std::pow(row.b, x);
    case ParamMapping::Linear:
        return row.a + row.b * x;
    case ParamMapping::Grid:
        // Example with a = 0, b = 10: stored 0.25 gives floor(3.0) = 3.
        return std::floor(row.a + row.b * x + 0.5);
    }
    return x;
}

double RowValue(const ParamRow& row, float stored) {
    // Clamps but does not snap, unlike ClampStored.
    return DisplayValue(row, ClampValue(stored, row.minValue, row.maxValue));
}

float StoredFromDisplay(const ParamRow& row, double v) {
    switch (row.mapping) {
    case ParamMapping::Centred:
        return static_cast<float>(v / row.a + 0.5);
    case ParamMapping::Percent:
        return static_cast<float>(v * 0.01);
    case ParamMapping::Exponential:
        // log of zero or a negative number gives -inf or NaN, which the setter's clamp maps to 0.
        return static_cast<float>(std::log(v / row.a) / std::log(row.b));
    case ParamMapping::Linear:
    case ParamMapping::Grid:
        // The result is off the grid until ClampStored snaps it.
        return static_cast<float>((v - row.a) / row.b);
    }
    return static_cast<float>(v);
}

float StoredFromController(const ParamRow& row, float value01) {
    const double v = ClampValue(static_cast<double>(value01), 0.0, 1.0);
    return static_cast<float>(row.minValue + v * (static_cast<double>(row.maxValue) - row.minValue));
}

float ControllerFromStored(const ParamRow& row, float stored) {
    const double range = static_cast<double>(row.maxValue) - row.minValue;
    // An empty, reversed or NaN range gives 0 rather than dividing by it.
    if (!(range > 0.0)) return 0.0f;
    return static_cast<float>((stored - row.minValue) / range);
}

int MidiDataContinuous(const ParamRow& row, float stored) {
    const double v = ClampValue(static_cast<double>(ControllerFromStored(row, stored)), 0.0, 1.0);
    // Truncates, so a value halfway up the range is sent as 63.
    return static_cast<int>(v * 127.0) & 0x7F;
}

int MidiDataSwitch(bool on) {
    return on ? 127 : 0;
}

int MidiDataChoice(int index, int count) {
    if (count <= 0) return 0;
    // Sends the centre of each choice's band: index 1 of 4 gives 47.6, sent as 47.
    // ChoiceFromController maps that back to floor(0.37 * 4) = 1.
    return static_cast<int>((index + 0.5) / count * 127.0) & 0x7F;
}

int ChoiceFromController(float value01, int count) {
    const double v = ClampValue(static_cast<double>(value01), 0.0, 1.0);
    int index = static_cast<int>(std::floor(v * count));
    // A value of exactly 1 would give count itself, so it is held at the last entry: count 4 and
    // 1.0 give 3.
    return index > count - 1 ? count - 1 : index;
}

bool SwitchFromController(float value01) {
    // Strictly above one half, so 0.5 itself counts as off.
    return value01 > 0.5f;
}

void FormatDisplay(char* buffer, const char* format, double value) {
    // snprintf cuts longer texts at kParamTextChars and still ends them with a zero.
    std::snprintf(buffer, kParamTextChars, format ? format : "%g", value);
}

void FormatRowText(char* buffer, const ParamRow& row, double value) {
    switch (row.text) {
    case ParamText::TimeA:
        FormatTimeText(buffer, TimeText::UpTo1000, value);
        return;
    case ParamText::TimeB:
        FormatTimeText(buffer, TimeText::Whole, value);
        return;
    case ParamText::Printf:
        break;
    }
    FormatDisplay(buffer, row.format, value);
}

bool ParseNumber(const char* text, double* value) {
    float x = 0.0f;
    // The number is read as a float, so it keeps only float precision; on failure *value is left
    // untouched.
    if (!text || std::sscanf(text, "%f", &x) != 1) return false;
    *value = x;
    return true;
}

namespace {

template <typename T> T loadAt(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T> void storeAt(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

int lastIndex(int steps) {
    return steps > 1 ? steps - 1 : 0;
}
int clampIndex(int v, int steps) {
    return ClampValue(v, 0, lastIndex(steps));
}

void clampSlot(const ParamRow& r, uint8_t* p) {
    switch (r.storage) {
    case ParamStorage::FloatWord: {
        const float v = loadAt<float>(p);
        float clamped;
        // A switch becomes 1 for any nonzero value and 0 for zero or NaN, since both comparisons
        // fail for NaN. A choice is clamped to 0..steps-1 and its fraction dropped.
        if (r.kind == ParamKind::Continuous)
            clamped = ClampValue(v, r.minValue, r.maxValue);
        else if (r.kind == ParamKind::Switch)
            clamped = (v > 0.0f || v < 0.0f) ? 1.0f : 0.0f;
        else
            clamped = std::floor(ClampValue(v, 0.0f, static_cast<float>(lastIndex(r.steps))));
        storeAt(p, clamped);
        return;
    }
    case ParamStorage::IntWord: {
        const int32_t v = loadAt<int32_t>(p);
        storeAt<int32_t>(p, r.kind == ParamKind::Switch ? (v != 0 ? 1 : 0) : clampIndex(v, r.steps));
        return;
    }
    case ParamStorage::LowByte: {
        // As the setter writes it: the low byte's value, the rest of the word 0.
        const int v = p[0];
        storeAt<uint32_t>(p, static_cast<uint32_t>(r.kind == ParamKind::Switch ? (v != 0 ? 1 : 0)
                                                                               : clampIndex(v, r.steps)));
        return;
    }
    case ParamStorage::ByteLane:
    case ParamStorage::WordByte:
        // Only this one byte is rewritten, so other values sharing the word keep theirs.
        p[0] = static_cast<uint8_t>(r.kind == ParamKind::Switch ? (p[0] != 0 ? 1 : 0)
                                                                : clampIndex(p[0], r.steps));
        return;
    }
}

} // namespace

void ClampProgramByRows(const ParamRow* rows, int rowCount, void* record, int recordBytes) {
    uint8_t* bytes = static_cast<uint8_t*>(record);
    for (int i = 0; i < rowCount; ++i) {
        const ParamRow& r = rows[i];
        if (r.keepLoaded) continue;
        for (int ch = 0; ch < r.channels; ++ch) {
            const bool lane = r.storage == ParamStorage::ByteLane;
            const bool single = lane || r.storage == ParamStorage::WordByte;
            // Example with word 3 and channel 2: the offset is 14 for ByteLane, 21 for WordByte
            // with byteIndex 1, and 20 otherwise. The long long type keeps the product from
            // overflowing before the bounds test.
            const long long offset = lane                                  ? 4LL * r.word + ch
                                     : r.storage == ParamStorage::WordByte ? 4LL * (r.word + ch) + r.byteIndex
                                                                           : 4LL * (r.word + ch);
            // Values that would run past recordBytes are skipped, so a short record is clamped
            // only as far as it reaches.
            if (offset < 0 || offset + (single ? 1 : 4) > recordBytes) continue;
            clampSlot(r, bytes + offset);
        }
    }
}
