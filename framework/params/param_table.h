// Parameters as data: one row per parameter group of IEffectParams. The mapping kinds, clamping,
// display texts, parsing and MIDI values are written once (param_mapping.cpp) and driven by these
// rows; an effect overrides the EffectParams hooks only for the rows whose behaviour really
// differs.
#pragma once

#include <cstddef>
#include <cstdint>

// What crosses the interface for the group.
enum class ParamKind : uint8_t {
    Continuous, // float: Get, Set, SendMidi, Format, Parse
    Switch,     // byte 0/1: Get, Set, SendMidi
    Choice,     // int 0..steps-1: Get, Set, SendMidi
};

// Where the value lives in the program record.
enum class ParamStorage : uint8_t {
    FloatWord, // float in word + channel
    LowByte,   // low byte of word + channel (the rest of the word is written as 0)
    ByteLane,  // byte `channel` of word (all channels share one word)
    IntWord,   // int32 in word + channel
};

// Display value of a continuous parameter from its stored value x (constants a, b):
enum class ParamMapping : uint8_t {
    Level,       // (x - 0.5) * a            (a = 30: -15..+15 dB)
    Percent,     // x * 100
    Exponential, // a * b^x                  (a base, b ratio); inverse log(v / a) / log(b)
    Linear,      // a + b * x                inverse (v - a) / b
    Grid,        // floor(a + b * x + 0.5)   stored x snapped to 1/steps; inverse (v - a) / b
};

struct ParamRow {
    const char* name; // "Gain": the group's operation names are GetGain, SetGain, ...
    ParamKind kind;
    ParamStorage storage;
    int word;     // first program word
    int channels; // 1, or 2 when the group takes a channel index as its last argument
    ParamMapping mapping;
    double a, b;
    int steps;      // Grid: grid steps; Choice: number of entries
    float minValue; // clamp range of the stored continuous value (normalised: 0..1)
    float maxValue;
    const char* format; // printf format of the display value ("%2.1f")
    int midiController; // controller of channel 0 (channel c: + c); -1 = none
    int controlId[2];   // editor control refreshed after a MIDI change, per channel
    // Operations placed inside the group, after its standard ones (COM function pointers).
    const void* const* groupExtras;
    int groupExtraCount;
};

// The constant data an effect hands to EffectParams.
struct ParamTable {
    const ParamRow* rows;
    int rowCount;
    // Operations after the last group (COM function pointers taking the interface pointer first;
    // EffectParams::FromInterface recovers the object).
    const void* const* extras;
    int extraCount;
    // Factory programs: records of 64 name characters followed by one program, packed.
    const void* factoryPresets;
};

// Longest text a Format operation writes, terminating zero included. Callers provide at least
// this much room.
constexpr int kParamTextChars = 32;

// ---- mapping kernels (plain functions, also used by tests and pages) ----------------------------
// NaN-safe clamp: anything that does not compare as >= lo (NaN included) becomes lo.
inline float ClampValue(float v, float lo, float hi) {
    if (!(v >= lo)) return lo;
    if (v > hi) return hi;
    return v;
}
inline double ClampValue(double v, double lo, double hi) {
    if (!(v >= lo)) return lo;
    if (v > hi) return hi;
    return v;
}

// Stored continuous value after clamping (and snapping for a grid row).
float ClampStored(const ParamRow& row, float v);
// Display value of a stored continuous value.
double DisplayValue(const ParamRow& row, float stored);
// Stored value for a typed display value (not yet clamped).
float StoredFromDisplay(const ParamRow& row, double display);
// Stored continuous value for a controller value 0..1, and back to 0..1 (unclamped input).
float StoredFromController(const ParamRow& row, float value01);
float ControllerFromStored(const ParamRow& row, float stored);
// The seven-bit data byte sent for a stored continuous value, a switch, a choice index.
int MidiDataContinuous(const ParamRow& row, float stored);
int MidiDataSwitch(bool on);
int MidiDataChoice(int index, int count);
// Choice index and switch state from a controller value 0..1.
int ChoiceFromController(float value01, int count);
bool SwitchFromController(float value01);
// Writes printf(format, value) into buffer (kParamTextChars).
void FormatDisplay(char* buffer, const char* format, double value);
// Reads one float with "%f"; false when no number is found.
bool ParseNumber(const char* text, double* value);
