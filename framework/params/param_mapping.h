// Parameter rows and their value mappings: the one definition of how a stored program word maps
// to the value a text shows and the signal processing uses, how a typed text or a controller maps
// back, and how a loaded program is clamped. Plain C++ (no Win32): the derive steps of the
// effects call it with the effect's own rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clamp.h"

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
    WordByte,  // byte `byteIndex` of word + channel; the word's other bytes are left as they are
    IntWord,   // int32 in word + channel
};

// Display value of a continuous parameter from its stored value x (constants a, b):
enum class ParamMapping : uint8_t {
    Centred,         // (x - 0.5) * a            (a = 200: -100..+100 %; a = 60: -30..+30 ms)
    Percent,         // x * 100
    Exponential,     // a * b^x                  (a base, b ratio); inverse log(v / a) / log(b)
    Linear,          // a + b * x                inverse (v - a) / b
    Grid,            // floor(a + b * x + 0.5)   stored x snapped to 1/steps; inverse (v - a) / b
    Level = Centred, // a level in dB by the centred mapping (a = 30: -15..+15 dB)
};

// How a continuous row's display value becomes its text.
enum class ParamText : uint8_t {
    Printf, // the row's format
    TimeA,  // a time in ms up to 1000: "1000" above 999.94, "%3.1f" above 99.994, else "%2.2f"
    TimeB,  // a time in ms beyond 1000: "%4.0f" above 999.94, "%3.1f" above 99.994, else "%2.2f"
};

// Most channels (bands, taps) one row can carry (the vocoder's band levels are eleven).
constexpr int kMaxRowChannels = 16;

struct ParamRow {
    const char* name; // "Gain": the group's operation names are GetGain, SetGain, ...
    ParamKind kind;
    ParamStorage storage;
    int word;     // first program word
    int channels; // 1, or the count of channels (bands, taps) the group indexes by its last argument
    ParamMapping mapping;
    double a, b;
    int steps;      // Grid: grid steps; Choice: number of entries
    float minValue; // clamp range of the stored continuous value (normalised: 0..1)
    float maxValue;
    const char* format; // printf format of the display value ("%2.1f")
    int midiController; // controller of channel 0 (channel c: + c); -1 = none
    // Editor control refreshed after a MIDI change: one per channel, the rest 0
    // (ParamRowsWellFormed checks it).
    int controlId[kMaxRowChannels];
    // Operations placed inside the group (COM function pointers): after its standard ones, or
    // before Format and Parse when extrasBeforeFormat (a continuous row: Get, Set, SendMidi, the
    // extras, Format, Parse).
    const void* const* groupExtras = nullptr;
    int groupExtraCount = 0;
    // A loaded program keeps this row's stored values as they are (SetProgram does not clamp them).
    bool keepLoaded = false;
    // WordByte: which byte (0..3) of the word holds the value.
    int byteIndex = 0;
    // Continuous rows: the text form of the display value (Printf uses `format`).
    ParamText text = ParamText::Printf;
    // Continuous rows: the group's extra operations sit before its Format and Parse, not after.
    bool extrasBeforeFormat = false;
};

// Compile-time check of an effect's rows against its program of `programWords` words: every row
// has 1..kMaxRowChannels channels, lies inside the program, and names one control per channel
// (or none at all).
template <size_t N> constexpr bool ParamRowsWellFormed(const ParamRow (&rows)[N], int programWords) {
    for (size_t i = 0; i < N; ++i) {
        const ParamRow& r = rows[i];
        if (r.channels < 1 || r.channels > kMaxRowChannels || r.word < 0) return false;
        const int lastWord = r.storage == ParamStorage::ByteLane ? r.word : r.word + r.channels - 1;
        if (lastWord >= programWords) return false;
        if (r.storage == ParamStorage::ByteLane && r.channels > 4) return false;
        if (r.storage == ParamStorage::WordByte && (r.byteIndex < 0 || r.byteIndex > 3)) return false;
        int named = 0;
        while (named < kMaxRowChannels && r.controlId[named] != 0)
            ++named;
        for (int c = named; c < kMaxRowChannels; ++c)
            if (r.controlId[c] != 0) return false;
        if (named != 0 && named != r.channels) return false;
    }
    return true;
}

// One factory program: 64 name characters, then the record, packed (the block adapter checks the
// size).
constexpr int kFactoryNameChars = 64;
template <typename Program> struct FactoryPreset {
    char name[kFactoryNameChars];
    Program program;
};

// Longest text a Format operation writes, terminating zero included. Callers provide at least
// this much room.
constexpr int kParamTextChars = 32;

// Stored continuous value after clamping (and snapping for a grid row).
float ClampStored(const ParamRow& row, float v);
// Display value of a stored continuous value (as stored, not clamped).
double DisplayValue(const ParamRow& row, float stored);
// The value the signal processing uses: the stored value clamped to the row's range (NaN-safe,
// not snapped to a grid), then mapped.
double RowValue(const ParamRow& row, float stored);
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
// Writes the text of a continuous row's display value by the row's text form (kParamTextChars).
void FormatRowText(char* buffer, const ParamRow& row, double value);
// Reads one float with "%f"; false when no number is found.
bool ParseNumber(const char* text, double* value);

// Clamps a loaded program of `recordBytes` bytes in place, row by row, as the rows' setters
// would: continuous words to the row's range (grid words not snapped), switches to 0/1, choices to
// 0..steps-1. A ByteLane or WordByte row touches only its own bytes; rows marked keepLoaded and words outside
// the record are left alone.
void ClampProgramByRows(const ParamRow* rows, int rowCount, void* record, int recordBytes);
