// The texts of time parameters in milliseconds, in the two forms the effects' time faders show:
// three significant places from 0.01 ms up and whole milliseconds from 1000 on. Bounds sit where
// the next form's rounding would start: a value above 999.94 would print "1000.0" in the tenths'
// form, one above 99.994 "100.00" in the hundredths'.
//   UpTo1000  above 999.94 the fixed text "1000"; above 99.994 "%3.1f"; otherwise "%2.2f"
//             (times that end at one second);
//   Whole     above 999.94 "%4.0f"; above 99.994 "%3.1f"; otherwise "%2.2f" (longer times).
#pragma once

#include <cstdint>
#include <cstdio>

#include "param_mapping.h"

enum class TimeText : uint8_t { UpTo1000, Whole };

// Writes the text of `ms` into buffer (kParamTextChars).
inline void FormatTimeText(char* buffer, TimeText form, double ms) {
    if (ms > 999.94) {
        if (form == TimeText::UpTo1000)
            std::snprintf(buffer, kParamTextChars, "1000");
        else
            FormatDisplay(buffer, "%4.0f", ms);
    } else {
        FormatDisplay(buffer, ms > 99.994 ? "%3.1f" : "%2.2f", ms);
    }
}
