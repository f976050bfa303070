/*
 * Checks the text helpers behind a plate's unit format and typed input. It covers filling the
 * format's first %s, splitting a format into a trimmed prefix and suffix, splitting text at a
 * marker with blanks kept, and tidying typed numbers. The tables include null pointers and
 * over-long input.
 */
#include <gtest/gtest.h>

#include "text_format.h"

using namespace logic;

TEST(TextFormat, UnitFormatSubstitutesOnlyTheFirstMarkerAndPercent) {
    struct Case {
        const char* name;
        const wchar_t* format;
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {"unit", L"%s dB", L"-3.0", L"-3.0 dB"},
        {"percent", L"%s %%", L"50", L"50 %"},
        {"null format", nullptr, L"7", L"7"},
        {"null text", L"%s Hz", nullptr, L" Hz"},
        {"printf conversions stay text", L"%d %n %s", L"5", L"%d %n 5"},
        {"second marker stays", L"%s/%s", L"1", L"1/%s"},
        {"escaped marker is no marker", L"%%s %s", L"x", L"%s x"},
        {"no marker", L"Off", L"1", L"Off"},
        {"cut to 23", L"%s", L"123456789012345678901234567890", L"12345678901234567890123"},
        {"cut after unit", L"%s milliseconds", L"1234567890", L"1234567890 milliseconds"},
    };
    // Only the first %s is filled, and %% becomes %. Other % sequences are copied as they stand.
    // The result is cut at 23 characters: the 30-digit text keeps 23, and "1234567890
    // milliseconds" is exactly 23, so it stays whole.
    for (const Case& c : cases)
        EXPECT_EQ(applyUnitFormat(c.format, c.text), c.expected) << "case " << c.name;
}

TEST(TextFormat, FormatPartsAroundTheMarker) {
    struct Case {
        const char* name;
        const wchar_t* format;
        const wchar_t* prefix;
        const wchar_t* suffix;
        bool marker;
    } cases[] = {
        {"suffix", L"%s Hz", L"", L"Hz", true},        {"both", L"Gain: %s dB", L"Gain:", L"dB", true},
        {"percent suffix", L"%s %%", L"", L"%", true}, {"bare", L"%s", L"", L"", true},
        {"no marker", L"Off ", L"Off", L"", false},
    };
    for (const Case& c : cases) {
        // The prefix and suffix lose their surrounding blanks, and %% becomes %. Without a marker,
        // the whole trimmed format is the prefix.
        const FormatParts p = splitUnitFormat(c.format);
        EXPECT_EQ(p.prefix, c.prefix) << "case " << c.name;
        EXPECT_EQ(p.suffix, c.suffix) << "case " << c.name;
        EXPECT_EQ(p.hasMarker, c.marker) << "case " << c.name;
    }
}

TEST(TextFormat, SplitAtMarkerKeepsBlanksAndCutsTo31) {
    MarkerSplit s = splitAtMarker(L"%s dB");
    EXPECT_TRUE(s.split);
    EXPECT_EQ(s.left, L"");
    EXPECT_EQ(s.right, L" dB");
    s = splitAtMarker(L"centred");
    EXPECT_FALSE(s.split);
    EXPECT_EQ(s.left, L"centred");
    s = splitAtMarker(L"%sabcdefghijklmnopqrstuvwxyz0123456789");
    // The 36 characters after the marker are cut to 31.
    EXPECT_EQ(s.right.size(), 31u);
}

TEST(TextFormat, TypedTextTurnsCommasIntoPointsAndIsCut) {
    EXPECT_EQ(cleanTypedText(L"1,5"), L"1.5");
    EXPECT_EQ(cleanTypedText(L"-1,000,5"), L"-1.000.5");
    // 27 digits are cut to 23, and a null pointer gives an empty string.
    EXPECT_EQ(cleanTypedText(L"123456789012345678901234567"), L"12345678901234567890123");
    EXPECT_EQ(cleanTypedText(nullptr), L"");
    EXPECT_TRUE(isBlank(L"  "));
    EXPECT_FALSE(isBlank(L" 1"));
}
