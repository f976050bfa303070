// Every continuous parameter's text parser, as a typed text reaches it (Parse: the number read,
// mapped back to a stored value, clamped as the setter does): the stored value stays in the row's
// range, its display text fits the room callers give, and that text typed again shows the same
// value (printf's "-0.0" for a value just below zero and the "0.0" it gives back are the same).
// One line per effect's rows.
#include <cmath>
#include <cstring>
#include <string>

#include "delay_program.h"
#include "filter_program.h"
#include "flanger_program.h"
#include "gate_program.h"
#include "fuzz_check.h"
#include "param_mapping.h"
#include "phaser_program.h"
#include "reverb_program.h"
#include "stereo_program.h"

namespace {

struct Rows {
    const ParamRow* rows;
    int count;
};
template <int N> constexpr Rows rowsOf(const ParamRow (&rows)[N]) {
    return {rows, N};
}
const Rows kEffects[] = {
    rowsOf(delay::kRows),  rowsOf(filter::kRows), rowsOf(flanger::kRows), rowsOf(phaser::kRows),
    rowsOf(reverb::kRows), rowsOf(stereo::kRows), rowsOf(gate::kRows),
};

// What the parameter object does with a typed text; false when it finds no number.
bool typed(const ParamRow& row, const char* text, float* stored) {
    double x = 0;
    if (!ParseNumber(text, &x)) return false;
    *stored = ClampStored(row, StoredFromDisplay(row, x));
    return true;
}

std::string shown(const ParamRow& row, float stored) {
    char buffer[kParamTextChars + 8];
    std::memset(buffer, 'x', sizeof buffer);
    FormatDisplay(buffer, row.format, DisplayValue(row, stored));
    FUZZ_CHECK(std::memchr(buffer, 0, kParamTextChars) != nullptr);
    for (size_t i = kParamTextChars; i < sizeof buffer; ++i)
        FUZZ_CHECK(buffer[i] == 'x');
    return buffer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A text arrives zero-terminated.
    const std::string text(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));
    for (const Rows& effect : kEffects)
        for (int i = 0; i < effect.count; ++i) {
            const ParamRow& row = effect.rows[i];
            if (row.kind != ParamKind::Continuous) continue;
            float stored = 0;
            if (!typed(row, text.c_str(), &stored)) continue;
            FUZZ_CHECK(stored >= row.minValue && stored <= row.maxValue);
            FUZZ_CHECK(std::isfinite(DisplayValue(row, stored)));
            const std::string first = shown(row, stored);
            float again = 0;
            FUZZ_CHECK(typed(row, first.c_str(), &again));
            double firstValue = 0, againValue = 0;
            FUZZ_CHECK(ParseNumber(first.c_str(), &firstValue));
            FUZZ_CHECK(ParseNumber(shown(row, again).c_str(), &againValue));
            FUZZ_CHECK(againValue == firstValue);
        }
    return 0;
}
