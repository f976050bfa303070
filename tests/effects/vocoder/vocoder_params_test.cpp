// The vocoder's parameter object through its interface: texts and parse rules from their
// formulas, clamping of setters and loaded programs, the band argument, layout-C slots, the
// program file and persisted state, and the block adapter's rate changes and meter row.
#include <gtest/gtest.h>

#include <windows.h>
#include <ocidl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "descriptor.h"
#include "files/persisted_state.h"
#include "param_interface.h"
#include "params_test_support.h"
#include "vocoder_interface.h"
#include "vocoder_params.h"

using namespace paramtest;

namespace {

using P = IVocoderParams;
// The interface sends no controller by hand: no group has a sendMidi member.
// clang-format off
const paramtest::GroupMembers<P> kGroups[6] = {
    // name             get                       set                       sendMidi  format                       parse
    {"Gain",             &P::GetGain,             &P::SetGain,             nullptr,  &P::FormatGain,             &P::ParseGain},
    {"DryLevel",         &P::GetDryLevel,         &P::SetDryLevel,         nullptr,  &P::FormatDryLevel,         &P::ParseDryLevel},
    {"CarrierLevel",     &P::GetCarrierLevel,     &P::SetCarrierLevel,     nullptr,  &P::FormatCarrierLevel,     &P::ParseCarrierLevel},
    {"VocodedLevel",     &P::GetVocodedLevel,     &P::SetVocodedLevel,     nullptr,  &P::FormatVocodedLevel,     &P::ParseVocodedLevel},
    {"UnvoicedLevel",    &P::GetUnvoicedLevel,    &P::SetUnvoicedLevel,    nullptr,  &P::FormatUnvoicedLevel,    &P::ParseUnvoicedLevel},
    {"CarrierFrequency", &P::GetCarrierFrequency, &P::SetCarrierFrequency, nullptr,  &P::FormatCarrierFrequency, &P::ParseCarrierFrequency},
};
// clang-format on
enum { kGain, kDry, kCarrier, kVocoded, kUnvoiced, kFrequency, kBand = 6 };

class VocoderParamsTest : public paramtest::EffectParamsTest<VocoderParams, P, VocoderProgram> {
protected:
    P* d = face;
    // Starts at -1 so a getter that succeeds without writing shows up as a wrong value; the S_OK
    // check happens here, so callers only compare the returned word.
    float get(int group, int band = 0) {
        float v = -1;
        // kBand is not an index into kGroups, which has six rows; it selects the band methods with
        // the band argument, and every other group goes through its member pointers. The band
        // argument is ignored for those groups.
        EXPECT_EQ(group == kBand ? d->GetBandLevel(&v, band) : (d->*kGroups[group].get)(&v), S_OK);
        return v;
    }
    // Returns the HRESULT unchecked, so tests can assert success or refusal themselves.
    HRESULT set(int group, float v, int band = 0) {
        return group == kBand ? d->SetBandLevel(v, band) : (d->*kGroups[group].set)(v);
    }
    HRESULT parse(int group, const char* text, int band = 0) {
        return group == kBand ? d->ParseBandLevel(text, band) : (d->*kGroups[group].parse)(text);
    }
    std::string text(int group, int band = 0) {
        // Prefilled with "unset" so a format call that writes nothing gives a visible mismatch
        // rather than an empty text.
        char buffer[kParamTextChars] = "unset";
        EXPECT_EQ(group == kBand ? d->FormatBandLevel(buffer, band) : (d->*kGroups[group].format)(buffer),
                  S_OK);
        return buffer;
    }
    int shape() {
        int s = -1;
        EXPECT_EQ(d->GetCarrierShape(&s), S_OK);
        return s;
    }
    // The snapshot and ClearDirty together leave both IsChanged and IsDirty false, as the flag
    // tests that follow rely on; the snapshot itself is thrown away.
    void clearFlags() {
        VocoderProgram snapshot;
        params.SnapshotProgram(&snapshot);
        params.ClearDirty();
    }
};

// Prints one value with a printf format into a 64-character buffer, so expected texts can be
// derived from the display formula instead of written out.
std::string printed(const char* format, double v) {
    char b[64];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

} // namespace

// The cases fit these rules. Gain text is (value − 0.5) × 30 dB, so 0.75 gives "7.5". Frequency
// texts match 50 × 16^value, so 0.25 gives "100", printed three wide as " 50" at the bottom.
// Out-of-range input clamps: 1.5 becomes 1, NaN and −0.25 become 0, a typed "250" % becomes 1, and
// a typed 25 Hz becomes 0.
TEST_F(VocoderParamsTest, SettersTextsAndParsingFollowTheFormulas) {
    // (group, typed text or null for a set value, value) -> the stored word and its text, printed
    // here from the display formula as a 32-bit float.
    struct Case {
        int group;
        const char* typed; // null: `value` is set
        float value;       // set value, or the word a typed text stores
        float stored;      // the word afterwards
        const char* shown; // its text (null: from the formula)
    } cases[] = {
        {kGain, nullptr, 0.5f, 0.5f, "0.0"},      {kGain, nullptr, 1.0f, 1.0f, "15.0"},
        {kGain, nullptr, 0.0f, 0.0f, "-15.0"},    {kGain, nullptr, 1.5f, 1.0f, "15.0"},
        {kGain, nullptr, kNaN, 0.0f, "-15.0"},    {kGain, "7.5", 0, 0.75f, "7.5"},
        {kFrequency, nullptr, 0.5f, 0.5f, "200"}, {kFrequency, nullptr, 1.0f, 1.0f, "800"},
        {kFrequency, nullptr, 0.0f, 0.0f, " 50"}, {kFrequency, "800", 0, 1.0f, "800"},
        {kFrequency, "100", 0, 0.25f, "100"},     {kFrequency, "25", 0, 0.0f, " 50"},
        {kFrequency, "0", 0, 0.0f, " 50"},        {kFrequency, "-5", 0, 0.0f, " 50"},
        {kDry, "37.5", 0, 0.375f, "37.5"},        {kCarrier, nullptr, -0.25f, 0.0f, "0.0"},
        {kVocoded, "250", 0, 1.0f, "100.0"},      {kUnvoiced, nullptr, 0.125f, 0.125f, "12.5"},
        {kBand, "50", 0, 0.5f, "50.0"},           {kBand, nullptr, 0.3f, 0.3f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.group << " " << (c.typed ? c.typed : "set"));
        // Only band-level cases run twice, at band 0 and at band 10, the last valid band. Every
        // other group runs once at band 0.
        for (int band : {0, 10}) {
            if (c.group != kBand && band != 0) continue;
            // Reloading factory program 0 before each case means no case depends on what the
            // previous one stored.
            ASSERT_EQ(params.LoadFactoryProgram(0), S_OK);
            EXPECT_EQ(c.typed ? parse(c.group, c.typed, band) : set(c.group, c.value, band), S_OK);
            EXPECT_EQ(get(c.group, band), c.stored);
            // For the one case with a null text, 0.3f is about 0.30000001. Times 100.0 that is
            // about 30.0000012, which becomes 30.0f as a float and prints as "30.0".
            const std::string shown =
                c.shown ? c.shown : printed("%3.1f", static_cast<float>(c.stored * 100.0));
            EXPECT_EQ(text(c.group, band), shown);
        }
    }
    // A text without a number changes nothing and succeeds.
    for (int group = 0; group <= kBand; ++group) {
        // This runs on whatever the last case left. Band 3 matters only for the band group.
        const float before = get(group, 3);
        EXPECT_EQ(parse(group, "none", 3), S_OK) << group;
        EXPECT_EQ(get(group, 3), before) << group;
    }
}

TEST_F(VocoderParamsTest, ShapeClampsAndEqualValuesLeaveTheFlags) {
    struct Case {
        int value, stored;
    } cases[] = {{7, 2}, {-1, 0}, {1, 1}, {2, 2}};
    // Shape values clamp into 0..2: 7 is stored as 2 and −1 as 0.
    for (const Case& c : cases) {
        EXPECT_EQ(d->SetCarrierShape(c.value), S_OK);
        EXPECT_EQ(shape(), c.stored) << c.value;
    }
    // Equal values: neither the changed nor the dirty flag.
    clearFlags();
    // Shape is already 2 from the last case, and 9 clamps to that same 2. Gain 0.5 and band 4 at
    // 1.0 match the stored values, and "200" Hz parses to the stored 0.5. None of these writes may
    // count as a change.
    EXPECT_EQ(d->SetCarrierShape(2), S_OK);
    EXPECT_EQ(d->SetCarrierShape(9), S_OK); // clamps to the stored 2
    EXPECT_EQ(d->SetGain(0.5f), S_OK);
    EXPECT_EQ(d->SetBandLevel(1.0f, 4), S_OK);
    EXPECT_EQ(d->ParseCarrierFrequency("200"), S_OK);
    EXPECT_FALSE(params.IsChanged());
    EXPECT_FALSE(params.IsDirty());
    // A value that really differs sets both flags.
    EXPECT_EQ(d->SetBandLevel(0.25f, 4), S_OK);
    EXPECT_TRUE(params.IsChanged());
    EXPECT_TRUE(params.IsDirty());
}

TEST_F(VocoderParamsTest, BandsOutsideTheElevenAreRefused) {
    // Valid bands are 0..10; each of the four band methods refuses −1, 11 and 1000 with
    // E_INVALIDARG.
    for (int band : {-1, 11, 1000}) {
        SCOPED_TRACE(band);
        float v = 0;
        char buffer[kParamTextChars] = "";
        EXPECT_EQ(d->GetBandLevel(&v, band), E_INVALIDARG);
        EXPECT_EQ(d->SetBandLevel(0.5f, band), E_INVALIDARG);
        EXPECT_EQ(d->FormatBandLevel(buffer, band), E_INVALIDARG);
        EXPECT_EQ(d->ParseBandLevel("50", band), E_INVALIDARG);
    }
    // The refused calls must not have touched the program: it still matches factory preset 0 byte
    // for byte.
    const VocoderProgram factory = prog();
    EXPECT_EQ(memcmp(&factory, &kVocoderPresets[0].program, sizeof factory), 0);
}

TEST_F(VocoderParamsTest, LoadedProgramsAreClamped) {
    VocoderProgram p = prog();
    p.gain = kNaN;
    p.dryLevel = 3.0f;
    p.carrierLevel = -2.0f;
    p.unvoicedLevel = kNaN;
    p.carrierFrequency = std::numeric_limits<float>::infinity();
    p.carrierShape = 7;
    p.bandLevel[0] = kNaN;
    p.bandLevel[10] = 1.5f;
    p.bandLevel[5] = 0.25f;
    // Flags are cleared first, so the asserts after SetProgram show that loading a program counts
    // as both a change and a dirtying.
    clearFlags();
    ASSERT_EQ(d->SetProgram(&p), S_OK);
    EXPECT_TRUE(params.IsChanged());
    EXPECT_TRUE(params.IsDirty());
    const VocoderProgram q = prog();
    EXPECT_EQ(q.gain, 0.0f);
    EXPECT_EQ(q.dryLevel, 1.0f);
    EXPECT_EQ(q.carrierLevel, 0.0f);
    // vocodedLevel was not altered in p and keeps the factory's 1.0, untouched by clamping.
    EXPECT_EQ(q.vocodedLevel, 1.0f);
    EXPECT_EQ(q.unvoicedLevel, 0.0f);
    EXPECT_EQ(q.carrierFrequency, 1.0f);
    EXPECT_EQ(q.carrierShape, 2);
    EXPECT_EQ(q.bandLevel[0], 0.0f);
    EXPECT_EQ(q.bandLevel[5], 0.25f);
    EXPECT_EQ(q.bandLevel[10], 1.0f);
    // The infinite frequency clamps to 1.0, which is shown as the top of the range, "800".
    EXPECT_EQ(text(kFrequency), "800");
    p.carrierShape = -3;
    ASSERT_EQ(d->SetProgram(&p), S_OK);
    EXPECT_EQ(shape(), 0);
}

TEST_F(VocoderParamsTest, SlotsOfLayoutC) {
    // Each of the six level and frequency groups takes four slots (get, set, format, parse) with
    // no sendMidi slot, hence 21, 25 … 41. The shape takes two slots (45, 46). The band group
    // starts at 47 and takes four, so 51 is one past its last slot.
    const int first[] = {21, 25, 29, 33, 37, 41, 45, 47};
    expectGroupSlots(InterfaceLayout::C, first, 51);
    // Reads the raw vtable and calls slots with an explicit object pointer. This checks the binary
    // slot order a client would use, independent of C++ names.
    void** vtbl = *reinterpret_cast<void***>(d);
    float gain = -1, band = -1;
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, float*)>(vtbl[21])(d, &gain), S_OK);
    EXPECT_EQ(gain, 0.5f);
    // Slot 46 sets the shape to 0 and slot 45 reads it back.
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, int)>(vtbl[46])(d, 0), S_OK);
    int s = -1;
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, int*)>(vtbl[45])(d, &s), S_OK);
    EXPECT_EQ(s, 0);
    // Slot 50 parses "40" into band 9, and slot 47 reads back 0.4 from that band.
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, const char*, int)>(vtbl[50])(d, "40", 9),
              S_OK);
    EXPECT_EQ(reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(void*, float*, int)>(vtbl[47])(d, &band, 9), S_OK);
    EXPECT_EQ(band, 0.4f);
}

TEST_F(VocoderParamsTest, ProgramFileHolds18ParametersAndPersistedStateIs96Bytes) {
    VocoderProgram saved = prog();
    saved.gain = 0.6f;
    saved.carrierShape = 2;
    for (int k = 0; k < vocoder::kBandCount; ++k)
        saved.bandLevel[k] = 0.05f * k;
    ASSERT_EQ(d->SetProgram(&saved), S_OK);
    // header, chunk version, the 18 words, name trailer
    const paramtest::ProgramFileCase file = {"vocoder_params_test", 60 + 4 + 72 + 24, "AVoc", 18, 0, 96, 0};
    paramtest::ExpectProgramFileAndStream(params, d, ProgramFormatOf(kAmbrotVocoder), saved, file,
                                          [&] { return prog(); });
}

TEST_F(VocoderParamsTest, StreamsRecomputeTheirSectionsAndFeedTheMeterRow) {
    // A 32-bit IEEE float format: 44100 Hz stereo gives block align 8 and 352800 bytes per second.
    auto format = [](DWORD rate, WORD channels) {
        return WAVEFORMATEX{WAVE_FORMAT_IEEE_FLOAT,          channels, rate, rate * 4 * channels,
                            static_cast<WORD>(4 * channels), 32,       0};
    };
    // A stream at 8 kHz, then one at 48 kHz: every section is the design of the new rate.
    for (DWORD rate : {8000u, 48000u}) {
        SCOPED_TRACE(rate);
        WAVEFORMATEX f = format(rate, 2);
        // Both pins get the format before PrepareDsp. The section designs must equal a fresh
        // DesignSections for that rate, byte for byte, and the phase must start at 0.
        ASSERT_EQ(params.SetWaveFormat(&f, 0), S_OK);
        ASSERT_EQ(params.SetWaveFormat(&f, 1), S_OK);
        ASSERT_EQ(params.PrepareDsp(&f, &f), S_OK);
        BiquadSection smoother, first[vocoder::kBandCount], second[vocoder::kBandCount];
        vocoder::DesignSections(rate, &smoother, first, second);
        const VocoderSettings& s = params.dsp().settings();
        EXPECT_EQ(memcmp(&s.smoother, &smoother, sizeof smoother), 0);
        EXPECT_EQ(memcmp(s.first, first, sizeof first), 0);
        EXPECT_EQ(memcmp(s.second, second, sizeof second), 0);
        EXPECT_EQ(params.dsp().phase(), 0.0);
        // Releasing before the next rate makes the second PrepareDsp design its sections anew for
        // 48 kHz.
        EXPECT_EQ(params.ReleaseDsp(), S_OK);
    }
    // The meter row: the input block's peak, then with the output selected the output's.
    WAVEFORMATEX stereo = format(44100, 2);
    ASSERT_EQ(params.SetWaveFormat(&stereo, 0), S_OK);
    ASSERT_EQ(params.SetWaveFormat(&stereo, 1), S_OK);
    ASSERT_EQ(params.PrepareDsp(&stereo, &stereo), S_OK);
    ASSERT_EQ(d->SetCarrierLevel(1.0f), S_OK);
    params.SetMeterActive(1);
    // 64 interleaved stereo frames of 0.125. Index 7 is odd and so lies in the right channel,
    // giving input peaks of 0.125 left and 0.25 right.
    std::vector<float> in(2 * 64, 0.125f), out(2 * 64);
    in[7] = -0.25f;
    // Source 1 meters the input block and source 0 meters the output block.
    for (BYTE source : {1, 0}) {
        SCOPED_TRACE(static_cast<int>(source));
        params.SetMeterSource(source);
        int n = 64, m = 64;
        ASSERT_EQ(params.Process(1, in.data(), &n, out.data(), &m), 0);
        ASSERT_EQ(m, 64);
        float peak[2] = {};
        // Even indices are the left channel and odd indices the right; the peak is the largest
        // absolute sample of the selected buffer.
        for (int i = 0; i < 2 * 64; ++i)
            peak[i % 2] = std::max(peak[i % 2], std::fabs(source ? in[i] : out[i]));
        float l = -1, r = -1;
        d->GetMeter(&l, 0);
        d->GetMeter(&r, 1);
        EXPECT_EQ(l, peak[0]);
        EXPECT_EQ(r, peak[1]);
    }
}
