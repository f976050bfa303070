// The RIFF/WAVE header of an input file, parsed from any random-access byte source: plain C++17,
// no Win32, so it builds natively and can be fuzzed. Accepts 8-, 16-, 24- and 32-bit PCM and
// 32- and 64-bit float (plain or WAVE_FORMAT_EXTENSIBLE), mono or stereo; refuses everything else
// with an error code and one sentence, which names the format of a FLAC, Ogg, MP3 or AIFF file.
//
// Every offset is checked against the source's size before it is read: a hostile header (sizes
// past the end, odd chunk lengths, chunks that wrap 32-bit arithmetic) yields an error or a
// shortened data range, never a read outside the source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zephhost {

enum class SampleFormat : uint8_t { Pcm16, Float32, Pcm8, Pcm24, Pcm32, Float64 };

// What a sample format is in a file, and how the host names it; a row each, in the enum's order.
struct SampleFormatInfo {
    SampleFormat sample;
    int bytes;
    bool isFloat;
    const char* name;
};
// clang-format off
inline constexpr SampleFormatInfo kSampleFormats[] = {
    // sample               bytes  float  name
    {SampleFormat::Pcm16,   2,     false, "16-bit"},
    {SampleFormat::Float32, 4,     true,  "32-bit float"},
    {SampleFormat::Pcm8,    1,     false, "8-bit"},
    {SampleFormat::Pcm24,   3,     false, "24-bit"},
    {SampleFormat::Pcm32,   4,     false, "32-bit"},
    {SampleFormat::Float64, 8,     true,  "64-bit float"},
};
// clang-format on
constexpr const SampleFormatInfo& sampleFormatInfo(SampleFormat sample) {
    return kSampleFormats[static_cast<int>(sample)];
}
static_assert(sampleFormatInfo(SampleFormat::Float64).sample == SampleFormat::Float64,
              "rows in the enum's order");

// The format of `bits`-bit float (isFloat) or PCM samples into *sample; false, and *sample as it
// was, when there is none.
inline bool sampleFormatOfBits(bool isFloat, int bits, SampleFormat* sample) {
    for (const SampleFormatInfo& f : kSampleFormats) {
        if (f.isFloat == isFloat && f.bytes * 8 == bits) {
            *sample = f.sample;
            return true;
        }
    }
    return false;
}

struct WavFormat {
    SampleFormat sample = SampleFormat::Pcm16;
    int channels = 0;
    uint32_t sampleRate = 0;
    // The file's own header said WAVE_FORMAT_EXTENSIBLE (the sample layout is still the plain one).
    bool extensible = false;

    int bytesPerSample() const { return sampleFormatInfo(sample).bytes; }
    int blockAlign() const { return bytesPerSample() * channels; }
    bool isFloat() const { return sampleFormatInfo(sample).isFloat; }
    uint16_t formatTag() const { return isFloat() ? 3 : 1; }
};

// Where the audio of a parsed file lies.
struct WavLayout {
    WavFormat format;
    uint64_t dataOffset = 0; // absolute offset of the first frame
    uint64_t dataBytes = 0;  // whole frames only
    uint64_t frames = 0;
    // The data chunk's own size field, before it was cut to the file and to whole frames.
    uint64_t declaredDataBytes = 0;
    uint64_t fileBytes = 0; // the whole source
    // The data chunk claimed more bytes than the file holds (a file whose writer never finished):
    // the range is cut to what exists.
    bool dataTruncated = false;
    // The fmt chunk comes after the data chunk.
    bool formatAfterData = false;

    uint64_t dataEnd() const { return dataOffset + dataBytes; }
    // The declared data size is not a whole number of frames (an odd size, a cut frame).
    bool partialFrame() const {
        return format.blockAlign() > 0 && declaredDataBytes % uint64_t(format.blockAlign()) != 0;
    }
    double seconds() const { return format.sampleRate ? double(frames) / format.sampleRate : 0.0; }
};

// Random-access bytes to parse from (a file, or memory in the tests and the fuzzer).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly `bytes` at `offset` (which the caller keeps inside size()); false on an I/O
    // failure, with a sentence in *error.
    virtual bool readAt(uint64_t offset, void* dest, size_t bytes, std::string* error) = 0;
};

class MemoryByteSource : public ByteSource {
public:
    MemoryByteSource(const void* data, size_t bytes)
        : m_data(static_cast<const uint8_t*>(data)), m_bytes(bytes) {}
    uint64_t size() const override { return m_bytes; }
    bool readAt(uint64_t offset, void* dest, size_t bytes, std::string* error) override;

private:
    const uint8_t* m_data;
    size_t m_bytes;
};

enum class WavError : uint8_t {
    None,
    ReadFailed,         // the source could not be read (its own sentence)
    TooShort,           // fewer bytes than a RIFF header
    NotRiffWave,        // no "RIFF"...."WAVE" (the sentence names a FLAC, Ogg, MP3 or AIFF file)
    Rf64,               // RF64 / 64-bit sizes
    FmtTooShort,        // fmt chunk below 16 bytes
    FmtPastEnd,         // fmt chunk runs past the end of the source
    ExtensibleTooShort, // WAVE_FORMAT_EXTENSIBLE without its 22 extra bytes
    UnknownSubFormat,   // WAVE_FORMAT_EXTENSIBLE with a sub-format GUID of no plain tag
    ZeroChannels,
    BadSampleRate,        // 0 or above 1 MHz (a corrupt header rather than audio)
    UnsupportedPcmBits,   // PCM other than 8, 16, 24 or 32 bits
    UnsupportedFloatBits, // float other than 32 or 64 bits
    UnknownEncoding,      // a compressed or unknown format tag
    TooManyChannels,      // more than two
    BadBlockAlign,
    NoFmt,
    NoData,
    DataPast4GiB, // the audio runs on past what a 32-bit chunk size can describe
};

// Parses the RIFF/WAVE structure and checks that the host can play it. On failure *error (when
// given) holds one sentence without the file name, e.g. "12-bit PCM is not supported (...)";
// *layout is written only on success.
WavError parseWavHeader(ByteSource& source, WavLayout* layout, std::string* error);

// The same, as true on success.
inline bool parseWav(ByteSource& source, WavLayout* layout, std::string* error) {
    return parseWavHeader(source, layout, error) == WavError::None;
}

} // namespace zephhost
