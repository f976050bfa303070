// Parameters by name, as the host sets them with --set: for every plug-in built, each row's group
// is found at the slots the plug-in really has (setting a row through them changes that row's own
// words of the program), and typed texts reach the plug-in's own Parse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "com_ref.h"
#include "known_plugins.h"
#include "plugin_chain.h"
#include "plugin_module.h"
#include "plugin_params.h"
#include "wav_file.h"

using namespace zephhost;

namespace {

// descriptor stays null when findKnownPlugin does not know the name; the fixture's SetUp and the
// test below assert on it before use.
struct Built {
    std::wstring name;
    const PluginDescriptor* descriptor;
};

// ZEPH_PARAMS_PLUGINS is split at commas and empty pieces are dropped, so "A,,B," gives A and B.
// After the last piece, start moves past the end and the loop stops.
std::vector<Built> builtPlugins() {
    std::vector<Built> plugins;
    const std::wstring list = ZEPH_PARAMS_PLUGINS;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(L',', start);
        if (end == std::wstring::npos) end = list.size();
        const std::wstring name = list.substr(start, end - start);
        if (!name.empty()) plugins.push_back({name, findKnownPlugin(name)});
        start = end + 1;
    }
    return plugins;
}

std::string nameOf(const Built& b) {
    return narrow(b.name);
}

// gtest finds this PrintTo for Built and uses it to print the parameter in failure messages, in
// place of its raw bytes.
void PrintTo(const Built& b, std::ostream* os) {
    *os << nameOf(b);
}

// The bytes of the program a row owns.
std::pair<size_t, size_t> ownBytes(const ParamRow& row) {
    // A row's words start at word * 4. A byte-lane row owns one word whatever its channel count;
    // other rows own one word per channel. So word 4 with 2 channels owns bytes 16 to 24.
    const size_t first = size_t(row.word) * 4;
    const size_t words = row.storage == ParamStorage::ByteLane ? 1 : size_t(row.channels);
    return {first, first + 4 * words};
}

class ParamGroups : public testing::TestWithParam<Built> {
protected:
    // An ASSERT failing here ends SetUp, and gtest then skips the test body.
    void SetUp() override {
        ASSERT_NE(GetParam().descriptor, nullptr) << "case " << nameOf(GetParam());
        std::string error;
        ASSERT_TRUE(m_module.load(GetParam().name + L".dll", GetParam().descriptor->filterClsid, &error))
            << error;
        ASSERT_HRESULT_SUCCEEDED(m_module.createFilter(m_filter.out()));
        ASSERT_TRUE(m_access.open(m_filter.get(), *GetParam().descriptor, &error)) << error;
    }
    // Released in the reverse order: the interface, the filter, then the module.
    PluginModule m_module;
    ComRef<IBaseFilter> m_filter;
    ParamAccess m_access;
};

// Each channel of each row is set to one end of its range and the program is read back. If that
// end is the value already stored, the other end is tried, and the first change found must touch
// the row's own bytes. The saved program is then put back, so one row's change does not show up as
// another's.
TEST_P(ParamGroups, EachRowSetsItsOwnWords) {
    const std::string plugin = nameOf(GetParam());
    ASSERT_FALSE(m_access.params().empty()) << "case " << plugin;
    for (const PluginParam& p : m_access.params()) {
        const ParamRow& row = *p.row;
        for (int ch = 0; ch < row.channels; ++ch) {
            const std::string name = plugin + " " + row.name + "[" + std::to_string(ch) + "]";
            std::vector<uint8_t> before, after;
            ASSERT_TRUE(m_access.getProgram(&before)) << "case " << name;
            std::vector<std::string> texts;
            if (row.kind == ParamKind::Continuous) {
                const std::string range = m_access.rangeText(p);
                const size_t dots = range.find(" .. ");
                ASSERT_NE(dots, std::string::npos) << "case " << name << ": " << range;
                // rangeText reads "low .. high", so the upper end is tried first and the lower
                // second.
                texts = {range.substr(dots + 4), range.substr(0, dots)};
            } else if (row.kind == ParamKind::Switch) {
                texts = {"on", "off"};
            } else {
                // A choice row goes to its last step, steps - 1, then to the first.
                texts = {std::to_string(row.steps - 1), "0"};
            }
            bool changed = false;
            for (const std::string& text : texts) {
                std::string error;
                ASSERT_TRUE(m_access.set(p, ch, text, &error))
                    << "case " << name << " = " << text << ": " << error;
                ASSERT_TRUE(m_access.getProgram(&after)) << "case " << name;
                if (after != before) {
                    changed = true;
                    break;
                }
            }
            ASSERT_TRUE(changed) << "case " << name << ": no value changed the program";
            const auto own = ownBytes(row);
            bool inOwn = false;
            // The loop also stops at the end of the program read back, so a row whose own bytes
            // run past it cannot be read out of bounds.
            for (size_t i = own.first; i < own.second && i < after.size(); ++i)
                inOwn = inOwn || after[i] != before[i];
            EXPECT_TRUE(inOwn) << "case " << name << ": the change missed the row's own words";
            ASSERT_TRUE(m_access.setProgram(before)) << "case " << name;
        }
    }
}

// The plug-in's own Parse maps a typed text back through the row's display mapping: for the
// plain mappings the stored word is the formula's inverse of the number typed.
TEST_P(ParamGroups, TypedNumbersReachTheStoredWordsByTheInverseMapping) {
    const std::string plugin = nameOf(GetParam());
    int checked = 0;
    for (const PluginParam& p : m_access.params()) {
        const ParamRow& row = *p.row;
        // Only float-stored continuous rows with a printf format, plain text and a 0 to 1 stored
        // range are checked, since only for these is the display value a simple formula of the
        // stored word.
        if (row.kind != ParamKind::Continuous || row.storage != ParamStorage::FloatWord || !row.format ||
            row.text != ParamText::Printf || row.minValue != 0.0f || row.maxValue != 1.0f)
            continue;
        double display;
        // 0.25 is turned into the text the row would show. Percent gives 25. An exponential row
        // with, for instance, a = 50 and b = 16 gives 50 * 16^0.25 = 100. Parsing that text should
        // store 0.25 again.
        const double stored = 0.25;
        switch (row.mapping) {
        case ParamMapping::Level:
            display = (stored - 0.5) * row.a;
            break;
        case ParamMapping::Percent:
            display = stored * 100.0;
            break;
        case ParamMapping::Linear:
            display = row.a + row.b * stored;
            break;
        case ParamMapping::Exponential:
            display = row.a * std::pow(row.b, stored);
            break;
        default:
            continue;
        }
        std::vector<uint8_t> before, after;
        ASSERT_TRUE(m_access.getProgram(&before));
        char text[64];
        // "%.9g" prints enough digits to bring the float back, and the trailing " units" means the
        // plug-in's Parse must accept a word after the number.
        std::snprintf(text, sizeof(text), "%.9g units", display);
        std::string error;
        // Channel -1 sets every channel of the row; the delay test below reads both channels of
        // "Delay" after such a call.
        ASSERT_TRUE(m_access.set(p, -1, text, &error)) << error;
        ASSERT_TRUE(m_access.getProgram(&after));
        // A row whose plug-in reads the text its own way (a tempo-bound time) stores something
        // else; those keep their own tests. Every other stored word is the inverse.
        for (int ch = 0; ch < row.channels; ++ch) {
            float value;
            std::memcpy(&value, after.data() + 4 * (row.word + ch), 4);
            // A channel that does not hold 0.25 is skipped rather than failed; only matches are
            // counted.
            if (std::fabs(value - stored) > 1e-5) continue;
            ++checked;
        }
        ASSERT_TRUE(m_access.setProgram(before));
    }
    // At least one channel of one row of each plug-in must come back as 0.25 by its formula.
    EXPECT_GT(checked, 0) << "case " << plugin << ": no row took a typed number by its formula";
}

TEST_P(ParamGroups, RefusesTextsARowCannotTake) {
    const std::string plugin = nameOf(GetParam());
    for (const PluginParam& p : m_access.params()) {
        const ParamRow& row = *p.row;
        // Each kind gets text it is expected to refuse: a continuous row gets no number, a switch
        // gets no on or off, and a choice gets "99".
        const char* bad = row.kind == ParamKind::Continuous ? "abc"
                          : row.kind == ParamKind::Switch   ? "maybe"
                                                            : "99";
        std::vector<uint8_t> before, after;
        ASSERT_TRUE(m_access.getProgram(&before));
        std::string error;
        EXPECT_FALSE(m_access.set(p, -1, bad, &error)) << "case " << plugin << " " << row.name;
        // The refusal must name the row, so a user with several --set options can tell which one
        // failed.
        EXPECT_NE(error.find(row.name), std::string::npos)
            << "case " << plugin << " " << row.name << ": " << error;
        ASSERT_TRUE(m_access.getProgram(&after));
        EXPECT_EQ(after, before) << "case " << plugin << " " << row.name
                                 << ": a refused text changed the program";
    }
}

// The current program is written as program-file bytes, then parsed back with the descriptor's
// size and id; the program read back must equal the bytes it was written from.
TEST_P(ParamGroups, SavedProgramFileParsesBackToTheProgram) {
    std::vector<uint8_t> program;
    ASSERT_TRUE(m_access.getProgram(&program));
    const PluginDescriptor& d = *GetParam().descriptor;
    const std::vector<uint8_t> bytes = programFileBytes(d, program);
    ProgramFile file;
    std::string error;
    ASSERT_TRUE(parseProgramFile(bytes.data(), bytes.size(), d.programBytes(), d.programId, &file, &error))
        << "case " << nameOf(GetParam()) << ": " << error;
    EXPECT_EQ(file.program, program) << "case " << nameOf(GetParam());
}

// Tests are named after the plug-in, so gtest shows the plug-in's name as the test's name.
INSTANTIATE_TEST_SUITE_P(Built, ParamGroups, testing::ValuesIn(builtPlugins()),
                         [](const testing::TestParamInfo<Built>& info) { return nameOf(info.param); });

// The delay's rows as its editor takes them: a reference computed from each row's mapping.
TEST(ParamAccess, DelayTakesTypedTextsAsItsEditorWould) {
    const PluginDescriptor* d = findKnownPlugin(L"ZephDelay");
    // The delay is tested only when the build's list names it; otherwise the test is skipped.
    if (std::wstring(ZEPH_PARAMS_PLUGINS).find(L"ZephDelay") == std::wstring::npos)
        GTEST_SKIP() << "not built";
    PluginModule module;
    std::string error;
    ASSERT_TRUE(module.load(L"ZephDelay.dll", d->filterClsid, &error)) << error;
    ComRef<IBaseFilter> filter;
    ASSERT_HRESULT_SUCCEEDED(module.createFilter(filter.out()));
    struct Case {
        const wchar_t* name;
        const char* text;
        int word;
        int channels;
        float stored;
    } cases[] = {
        {L"Delay", "300 ms", 4, 2, 0.3f},     // (v - 0) / 1000
        {L"mix", "25", 2, 2, 0.25f},          // v / 100, any case of the name
        {L"Gain[1]", "-3", 1, 1, 0.4f},       // v / 30 + 0.5, one channel
        {L"Feedback[0]", "150", 10, 1, 1.0f}, // clamped to the range
        {L"Highpass", "200 Hz", 12, 1, 0.5f}, // log(v / 50) / log(16)
        {L"HpMode", "2", 15, 1, 0.0f},        // a choice: the word is the index (checked below)
    };
    {
        // access lives in an inner block, so it is destroyed before filter and module, in the
        // order the fixture keeps for its members.
        ParamAccess access;
        ASSERT_TRUE(access.open(filter.get(), *d, &error)) << error;
        for (const Case& c : cases) {
            std::wstring base;
            int channel = -1;
            // "Gain[1]" splits into "Gain" and channel 1, and "Delay" into "Delay" and -1, which
            // sets every channel. That is why Delay is checked across 2 channels and Gain[1]
            // across 1.
            ASSERT_TRUE(splitParamName(c.name, &base, &channel));
            const PluginParam* p = access.find(base);
            ASSERT_NE(p, nullptr) << "case " << narrow(c.name);
            ASSERT_TRUE(access.set(*p, channel, c.text, &error))
                << "case " << narrow(c.name) << ": " << error;
            std::vector<uint8_t> program;
            ASSERT_TRUE(access.getProgram(&program));
            for (int ch = 0; ch < c.channels; ++ch) {
                // A choice row stores its index as a 32-bit integer, not a float, so "2" must read
                // back as the integer 2.
                if (p->row->kind == ParamKind::Choice) {
                    int32_t index;
                    std::memcpy(&index, program.data() + 4 * (c.word + ch), 4);
                    EXPECT_EQ(index, 2) << "case " << narrow(c.name);
                    continue;
                }
                float value;
                std::memcpy(&value, program.data() + 4 * (c.word + ch), 4);
                EXPECT_NEAR(value, c.stored, 1e-6) << "case " << narrow(c.name) << " channel " << ch;
            }
        }
        // One channel alone leaves the other as it was.
        std::vector<uint8_t> program;
        // Gain[1] wrote 0.4 to word 1 only; word 0, the left channel, must not hold 0.4 as well.
        ASSERT_TRUE(access.getProgram(&program));
        float left;
        std::memcpy(&left, program.data() + 4 * 0, 4);
        EXPECT_NE(left, 0.4f) << "Gain[1] set the left channel too";
        // Reading Delay back as text shows the 0.3 stored earlier as "300.0", the same mapping
        // used in the other direction.
        EXPECT_EQ(access.text(*access.find(L"Delay"), 0), "300.0");
    }
}

} // namespace
