// The row mappings as the derive steps use them, the row-by-row clamping of a loaded program, the
// compile-time check of a row table, and the corner limit, against formulas written out here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "corner_limit.h"
#include "param_mapping.h"

namespace {

// The NaN cases below expect the low bound of the range: RowValue gives Level's low end, and
// ClampProgramByRows and ClampValue write or return lo.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds a row named "R" with a Linear 0..1 mapping over a 0..1 range and no steps by default; as
// the kTapRows column headings name them, the format is null, the MIDI controller -1 and the
// control ids empty.
constexpr ParamRow row(ParamKind kind, ParamStorage storage, int word, int channels,
                       ParamMapping mapping = ParamMapping::Linear, double a = 0, double b = 1, int steps = 0,
                       float lo = 0, float hi = 1, bool keepLoaded = false) {
    return ParamRow{"R", kind, storage, word, channels, mapping, a, b,         steps,
                    lo,  hi,   nullptr, -1,   {},       nullptr, 0, keepLoaded};
}

} // namespace

TEST(ParamMapping, RowValueClampsThenMaps) {
    using M = ParamMapping;
    struct Case {
        M mapping;
        double a, b;
        float lo, hi, x;
        double expected;
    } cases[] = {
        // clang-format off
        {M::Level, 30, 0, 0, 1, 0.75f, (0.75 - 0.5) * 30},
        {M::Level, 30, 0, 0, 1, kNaN, -15.0},
        {M::Percent, 0, 0, 0, 1, 0.25f, 25.0},
        {M::Percent, 0, 0, 0, 1, 1.5f, 100.0},
        {M::Exponential, 50, 16, 0, 1, 0.5f, 50 * std::pow(16.0, 0.5)},
        {M::Exponential, 1, 8, 0, 1, -3.0f, 1.0},
        {M::Linear, 0, 1000, 0, 1, 0.125f, 125.0},
        {M::Linear, 0, 1, 20, 300, 400.0f, 300.0},
        // Not snapped: floor(16 - 13 x + 0.5) of the word as stored.
        {M::Grid, 16, -13, 0, 1, 0.3f, std::floor(16.5 - 13 * static_cast<double>(0.3f))},
        {M::Grid, 16, -13, 0, 1, 1.0f, 3.0},
        // clang-format on
    };
    for (const Case& c : cases) {
        // Every row gets 13 steps, so the Grid cases show that a step count does not snap the
        // mapped value.
        const ParamRow r =
            row(ParamKind::Continuous, ParamStorage::FloatWord, 0, 1, c.mapping, c.a, c.b, 13, c.lo, c.hi);
        EXPECT_DOUBLE_EQ(RowValue(r, c.x), c.expected) << "case mapping " << int(c.mapping) << " x " << c.x;
    }
}

// ClampProgramByRows walks the rows over a record of words and clamps each row's words by kind and
// storage. Floats are held to the row's own range, with NaN going to lo. Choices are held to
// 0..steps-1, so with 3 steps -1 becomes 0, 7 becomes 2 and 2.7 becomes 2. A LowByte switch turns
// the whole word into 0 or 1 from its low byte alone. ByteLane channels touch only their own
// bytes. A keepLoaded row and a Grid word stay as loaded.
TEST(ParamMapping, LoadedProgramsClampRowByRow) {
    using K = ParamKind;
    using S = ParamStorage;
    // clang-format off
    const ParamRow rows[] = {
        row(K::Continuous, S::FloatWord, 0, 2),                                   // words 0, 1: 0..1
        row(K::Continuous, S::FloatWord, 2, 1, ParamMapping::Linear, 0, 1, 0, 20, 300), // word 2
        row(K::Continuous, S::FloatWord, 3, 1, ParamMapping::Grid, 0, 1, 4),      // word 3: kept off the grid
        row(K::Switch, S::LowByte, 4, 1),                                         // word 4: whole word 0/1
        row(K::Switch, S::ByteLane, 5, 2),                                        // word 5, bytes 0, 1
        row(K::Switch, S::ByteLane, 6, 2, ParamMapping::Linear, 0, 1, 0, 0, 1, true), // word 6 as loaded
        row(K::Choice, S::IntWord, 7, 2, ParamMapping::Linear, 0, 1, 3),          // words 7, 8: 0..2
        row(K::Choice, S::FloatWord, 9, 1, ParamMapping::Linear, 0, 1, 3),        // word 9: 0..2
        row(K::Continuous, S::FloatWord, 11, 1),                                  // outside the record
    };
    // clang-format on
    struct Record {
        float a[2], tempo, grid;
        uint32_t low;
        uint8_t lane[4], kept[4];
        int32_t choice[2];
        float floatChoice;
        uint32_t beyond;
    } in = {{kNaN, 1.5f}, 5.0f, 0.3f, 0x1FF, {7, 0, 9, 9}, {5, 0, 9, 9}, {-1, 7}, 2.7f, 0xDEADBEEF};
    // The rows address words by index, so the record must be 11 four-byte words with no padding,
    // putting floatChoice at word 9 and beyond at word 10.
    static_assert(sizeof(Record) == 44, "11 words");
    Record r = in;
    // The 40 bytes passed cover words 0..9 only, so the row at word 11 lies past the size given,
    // and the beyond word checks that nothing past the span was written.
    ClampProgramByRows(rows, 9, &r, 40); // the last word lies outside
    EXPECT_EQ(r.a[0], 0.0f) << "case NaN";
    EXPECT_EQ(r.a[1], 1.0f);
    EXPECT_EQ(r.tempo, 20.0f) << "case own range";
    EXPECT_EQ(r.grid, 0.3f) << "case grid word kept unquantised";
    EXPECT_EQ(r.low, 1u) << "case low byte nonzero, rest of the word cleared";
    EXPECT_EQ(r.lane[0], 1);
    EXPECT_EQ(r.lane[1], 0);
    EXPECT_EQ(r.lane[2], 9) << "case bytes of no channel untouched";
    EXPECT_EQ(r.lane[3], 9);
    EXPECT_EQ(memcmp(r.kept, in.kept, 4), 0) << "case kept as loaded";
    EXPECT_EQ(r.choice[0], 0);
    EXPECT_EQ(r.choice[1], 2);
    EXPECT_EQ(r.floatChoice, 2.0f);
    EXPECT_EQ(r.beyond, 0xDEADBEEFu) << "case nothing written past the record";

    Record low = in;
    // 0x100 has a zero low byte and a nonzero second byte; the switch goes by the low byte alone,
    // so the whole word becomes 0.
    low.low = 0x100; // low byte zero
    ClampProgramByRows(rows, 9, &low, 40);
    EXPECT_EQ(low.low, 0u);
}

// In the first case, byte 0 goes from 7 to 1, byte 1 stays 0, unowned byte 2 keeps 9, and the
// 2-step choice in byte 3 goes from 5 to 1. In the second case, 255 in byte 1 becomes 1.
TEST(ParamMapping, WordByteRowsClampOnlyTheirByte) {
    // Two switches in bytes 0 and 1 of one word and a choice in byte 3; byte 2 belongs to no row.
    ParamRow rows[] = {row(ParamKind::Switch, ParamStorage::WordByte, 0, 1),
                       row(ParamKind::Switch, ParamStorage::WordByte, 0, 1),
                       row(ParamKind::Choice, ParamStorage::WordByte, 0, 1, ParamMapping::Linear, 0, 1, 2)};
    // row() takes no byte index, so the second and third rows are moved to bytes 1 and 3 after
    // they are built.
    rows[1].byteIndex = 1;
    rows[2].byteIndex = 3;
    struct Case {
        uint8_t in[4], expected[4];
    } cases[] = {
        {{7, 0, 9, 5}, {1, 0, 9, 1}},
        {{0, 255, 0, 0}, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        uint8_t word[4];
        memcpy(word, c.in, 4);
        // A program of 4 bytes is this single word that all three rows share.
        ClampProgramByRows(rows, 3, word, 4);
        EXPECT_EQ(memcmp(word, c.expected, 4), 0) << "case " << int(c.in[0]) << " " << int(c.in[1]);
    }
    ParamRow wide[] = {row(ParamKind::Switch, ParamStorage::WordByte, 0, 1)};
    // A word has bytes 0..3, so byte index 4 makes the table ill-formed.
    wide[0].byteIndex = 4;
    EXPECT_FALSE(ParamRowsWellFormed(wide, 1)) << "case byte 4 of a word";
}

TEST(ParamMapping, RowTablesAreCheckedAtCompileTime) {
    using K = ParamKind;
    using S = ParamStorage;
    // The eight taps take words 0..7 with one control id each, and Mode takes word 8, so the table
    // needs a program of 9 words.
    constexpr ParamRow eightTaps[] = {
        {"Taps",
         K::Continuous,
         S::FloatWord,
         0,
         8,
         ParamMapping::Linear,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"Mode", K::Choice, S::IntWord, 8, 1, ParamMapping::Linear, 0, 1, 2, 0, 1, nullptr, -1, {}},
    };
    static_assert(ParamRowsWellFormed(eightTaps, 9), "eight ids for eight taps");
    static_assert(!ParamRowsWellFormed(eightTaps, 8), "a row past the program");
    constexpr ParamRow fewIds[] = {
        {"Taps", K::Continuous, S::FloatWord, 0, 8, ParamMapping::Linear, 0, 1, 0, 0, 1, nullptr, 0, {1, 2}}};
    // The number of control ids must equal the channel count, whether there are fewer ids, as
    // here, or more, as in extraId.
    static_assert(!ParamRowsWellFormed(fewIds, 8), "two ids for eight taps");
    constexpr ParamRow extraId[] = {
        {"Mix", K::Continuous, S::FloatWord, 0, 1, ParamMapping::Percent, 0, 0, 0, 0, 1, nullptr, 0, {1, 2}}};
    static_assert(!ParamRowsWellFormed(extraId, 8), "two ids for one channel");
    constexpr ParamRow wideLane[] = {
        {"Fit", K::Switch, S::ByteLane, 0, 5, ParamMapping::Linear, 0, 1, 0, 0, 1, nullptr, 0, {}}};
    // A ByteLane row keeps one channel per byte of a single word, so 5 channels cannot fit in its
    // 4 bytes.
    static_assert(!ParamRowsWellFormed(wideLane, 8), "five bytes in one word");
    // Every check above is a static_assert, so the test body itself has nothing left to check at
    // run time.
    SUCCEED();
}

// LimitCorner caps f at fs / 2.1, with fs divided by unit first. At 44100, 30000 becomes 21000.
// With unit 1000 at 8000, the cap is 8000 / 2100 ≈ 3.81, so 8 is cut to that and 3.5 passes
// unchanged. An fs of 0 leaves f as given.
TEST(DspKit, CornerLimitAndClamp) {
    struct Case {
        double f, fs, unit, expected;
    } cases[] = {
        {1000, 44100, 1, 1000},
        {30000, 44100, 1, 44100 / 2.1},
        {8, 8000, 1000, 8000 / 2100.0},
        {3.5, 8000, 1000, 3.5},
        {5, 0, 1000, 5}, // no rate: not limited
    };
    for (const Case& c : cases)
        EXPECT_EQ(LimitCorner(c.f, c.fs, c.unit), c.expected) << "case " << c.f << " at " << c.fs;
    // ClampValue returns lo for NaN, for float and for double alike.
    EXPECT_EQ(ClampValue(kNaN, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(ClampValue(std::numeric_limits<double>::quiet_NaN(), -1.0, 1.0), -1.0);
    EXPECT_EQ(ClampValue(7, 0, 2), 2);
    EXPECT_EQ(ClampValue(-7, 0, 2), 0);
}
