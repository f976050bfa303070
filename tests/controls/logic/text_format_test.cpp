#include <gtest/gtest.h>

#include "text_format.h"

using namespace logic;

TEST(TextFormat, UnitFormatSubstitutesOnlyTheFirstMarkerAndPercent) {
    struct Case {
        const char* name;
        const char* format;
        const char* text;
        const char* expected;
    } cases[] = {
        {"unit", "%s dB", "-3.0", "-3.0 dB"},
        {"percent", "%s %%", "50", "50 %"},
        {"null format", nullptr, "7", "7"},
        {"null text", "%s Hz", nullptr, " Hz"},
        {"printf conversions stay text", "%d %n %s", "5", "%d %n 5"},
        {"second marker stays", "%s/%s", "1", "1/%s"},
        {"escaped marker is no marker", "%%s %s", "x", "%s x"},
        {"no marker", "Off", "1", "Off"},
        {"cut to 23", "%s", "123456789012345678901234567890", "12345678901234567890123"},
        {"cut after unit", "%s milliseconds", "1234567890", "1234567890 milliseconds"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyUnitFormat(c.format, c.text), c.expected) << "case " << c.name;
}

TEST(TextFormat, FormatPartsAroundTheMarker) {
    struct Case {
        const char* name;
        const char* format;
        const char* prefix;
        const char* suffix;
        bool marker;
    } cases[] = {
        {"suffix", "%s Hz", "", "Hz", true},        {"both", "Gain: %s dB", "Gain:", "dB", true},
        {"percent suffix", "%s %%", "", "%", true}, {"bare", "%s", "", "", true},
        {"no marker", "Off ", "Off", "", false},
    };
    for (const Case& c : cases) {
        const FormatParts p = splitUnitFormat(c.format);
        EXPECT_EQ(p.prefix, c.prefix) << "case " << c.name;
        EXPECT_EQ(p.suffix, c.suffix) << "case " << c.name;
        EXPECT_EQ(p.hasMarker, c.marker) << "case " << c.name;
    }
}

TEST(TextFormat, SplitAtMarkerKeepsBlanksAndCutsTo31) {
    MarkerSplit s = splitAtMarker("%s dB");
    EXPECT_TRUE(s.split);
    EXPECT_EQ(s.left, "");
    EXPECT_EQ(s.right, " dB");
    s = splitAtMarker("centred");
    EXPECT_FALSE(s.split);
    EXPECT_EQ(s.left, "centred");
    s = splitAtMarker("%sabcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_EQ(s.right.size(), 31u);
}

TEST(TextFormat, TypedTextTurnsCommasIntoPointsAndIsCut) {
    EXPECT_EQ(cleanTypedText("1,5"), "1.5");
    EXPECT_EQ(cleanTypedText("-1,000,5"), "-1.000.5");
    EXPECT_EQ(cleanTypedText("123456789012345678901234567"), "12345678901234567890123");
    EXPECT_EQ(cleanTypedText(nullptr), "");
    EXPECT_TRUE(isBlank("  "));
    EXPECT_FALSE(isBlank(" 1"));
}
