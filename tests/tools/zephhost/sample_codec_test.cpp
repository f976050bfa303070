// The sample formats the plug-ins do not take, to float and back: each against its formula
// (s / 2^(bits-1) in, round-half-even of x * 2^(bits-1) out, limited to the range), the byte layout
// of little-endian samples, and the count of clipped samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "sample_codec.h"

using namespace zephhost;

namespace {

struct Pcm {
    const char* name;
    SampleFormat format;
    int bits;
};
const Pcm kPcm[] = {
    {"8-bit", SampleFormat::Pcm8, 8},
    {"16-bit", SampleFormat::Pcm16, 16},
    {"24-bit", SampleFormat::Pcm24, 24},
    {"32-bit", SampleFormat::Pcm32, 32},
};

// A signed sample value as the file's bytes (8-bit PCM is unsigned, offset by 128).
std::vector<uint8_t> encode(const Pcm& pcm, const std::vector<int64_t>& values) {
    std::vector<uint8_t> bytes;
    for (int64_t v : values) {
        const uint64_t u = pcm.bits == 8 ? uint64_t(v + 128) : uint64_t(v);
        for (int b = 0; b < pcm.bits / 8; ++b)
            bytes.push_back(uint8_t(u >> (8 * b)));
    }
    return bytes;
}

int64_t decode(const Pcm& pcm, const uint8_t* p) {
    uint64_t u = 0;
    for (int b = 0; b < pcm.bits / 8; ++b)
        u |= uint64_t(p[b]) << (8 * b);
    if (pcm.bits == 8) return int64_t(u) - 128;
    const uint64_t sign = uint64_t(1) << (pcm.bits - 1);
    return int64_t(u ^ sign) - int64_t(sign);
}

// Values spread over the whole range of a width, its ends included.
std::vector<int64_t> spread(int bits) {
    const int64_t full = int64_t(1) << (bits - 1);
    std::vector<int64_t> values = {-full, -full + 1, -1, 0, 1, full - 2, full - 1};
    for (int64_t v = -full; v < full; v += full / 1000 + 7)
        values.push_back(v);
    return values;
}

// The spread of a width, as the file's bytes, and those bytes widened by the codec.
struct Widened {
    std::vector<int64_t> values;
    std::vector<uint8_t> bytes;
    std::vector<float> samples;
};
Widened widenedSpread(const Pcm& pcm) {
    Widened w;
    w.values = spread(pcm.bits);
    w.bytes = encode(pcm, w.values);
    w.samples.resize(w.values.size());
    widenToFloat(pcm.format, w.bytes.data(), w.samples.data(), w.values.size());
    return w;
}

} // namespace

TEST(SampleCodec, WidensEveryPcmWidthToItsFraction) {
    for (const Pcm& pcm : kPcm) {
        const Widened w = widenedSpread(pcm);
        for (size_t i = 0; i < w.values.size(); ++i) {
            // float(double) rounds to nearest: exact up to 24 bits, the float closest above.
            const float expected = float(double(w.values[i]) / std::ldexp(1.0, pcm.bits - 1));
            ASSERT_EQ(w.samples[i], expected) << "case " << pcm.name << " value " << w.values[i];
        }
    }
}

TEST(SampleCodec, NarrowsByTheRoundedFormulaAndCountsWhatLiesBeyondFullScale) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Pcm& pcm : kPcm) {
        const double full = std::ldexp(1.0, pcm.bits - 1);
        const double lsb = 1.0 / full;
        const std::vector<float> in = {
            0.0f,
            float(0.5 * lsb),
            float(1.5 * lsb),
            float(-2.5 * lsb),
            0.25f,
            -0.7f,
            1.0f,
            -1.0f,
            1.0f + 1e-6f,
            -1.0f - 1e-6f,
            3.0f,
            -3.0f,
            inf,
            -inf,
            nan,
        };
        std::vector<uint8_t> out(in.size() * size_t(pcm.bits / 8));
        const uint64_t clipped = narrowFromFloat(pcm.format, in.data(), out.data(), in.size());
        uint64_t beyond = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            const double x = in[i];
            beyond += std::fabs(x) > 1.0;
            double want = std::isnan(x) ? 0.0 : std::nearbyint(x * full);
            want = std::fmin(std::fmax(want, -full), full - 1);
            EXPECT_EQ(decode(pcm, &out[i * size_t(pcm.bits / 8)]), int64_t(want))
                << "case " << pcm.name << " input " << x;
        }
        EXPECT_EQ(clipped, beyond) << "case " << pcm.name;
        EXPECT_EQ(clipped, 6u) << "case " << pcm.name << ": 1 + 1e-6, 3 and infinity, either sign";
    }
}

TEST(SampleCodec, PcmComesBackAsItWentWhereFloatHoldsIt) {
    for (const Pcm& pcm : kPcm) {
        const Widened w = widenedSpread(pcm);
        std::vector<uint8_t> back(w.bytes.size());
        EXPECT_EQ(narrowFromFloat(pcm.format, w.samples.data(), back.data(), w.values.size()), 0u)
            << "case " << pcm.name << ": full scale itself is no clip";
        for (size_t i = 0; i < w.values.size(); ++i) {
            const int64_t got = decode(pcm, &back[i * size_t(pcm.bits / 8)]);
            // Up to 24 bits the float is exact; a 32-bit sample keeps its top 24 bits, so it moves
            // by at most half of the 256 its lowest kept bit is worth (and stays in range).
            const int64_t tolerance = pcm.bits <= 24 ? 0 : 128;
            EXPECT_LE(std::llabs(got - w.values[i]), tolerance)
                << "case " << pcm.name << " value " << w.values[i];
        }
    }
}

TEST(SampleCodec, SixtyFourBitFloatIsRoundedToTheNearestFloatAndWrittenBackExactly) {
    const std::vector<double> values = {0.0, 0.1, -0.3333333333333333, 1.0 / 3.0, 1e-40, 1.5, -2.0, 1e300};
    std::vector<uint8_t> bytes(values.size() * 8);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    std::vector<float> widened(values.size());
    widenToFloat(SampleFormat::Float64, bytes.data(), widened.data(), values.size());
    std::vector<uint8_t> back(bytes.size());
    EXPECT_EQ(narrowFromFloat(SampleFormat::Float64, widened.data(), back.data(), values.size()), 0u)
        << "case float: nothing clips";
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(widened[i], float(values[i])) << "case value " << values[i];
        double written;
        std::memcpy(&written, &back[i * 8], 8);
        EXPECT_EQ(written, double(float(values[i]))) << "case value " << values[i];
    }
    EXPECT_TRUE(std::isinf(widened.back())) << "case 1e300: beyond float's range";
}

TEST(SampleCodec, TheStreamIsFloatExactlyWhereThePluginsDoNotTakeTheFile) {
    struct Case {
        SampleFormat file;
        SampleFormat stream;
    } cases[] = {
        {SampleFormat::Pcm8, SampleFormat::Float32},    {SampleFormat::Pcm16, SampleFormat::Pcm16},
        {SampleFormat::Pcm24, SampleFormat::Float32},   {SampleFormat::Pcm32, SampleFormat::Float32},
        {SampleFormat::Float32, SampleFormat::Float32}, {SampleFormat::Float64, SampleFormat::Float32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(streamSampleOf(c.file)), int(c.stream)) << "case format " << int(c.file);
}
