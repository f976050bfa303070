// The host's WAV reader against well-formed, odd and hostile files, and the writer's round trip,
// size patching, failure and temporary-file behaviour.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "wav_file.h"

using namespace zephhost;

namespace {

// Appends v low byte first, as RIFF stores every field.
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void putId(std::vector<uint8_t>& b, const char* id) {
    b.insert(b.end(), id, id + 4);
}
// Reads a little-endian 32-bit field at byte offset at; the caller keeps at + 4 within b.
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
           (uint32_t(b[at + 3]) << 24);
}

// One test WAV file; the defaults give 16-bit stereo PCM at 44100 Hz with 16 bytes of audio, which
// makeWav turns into a 60-byte file.
struct Shape {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    int blockAlign = -1;       // -1: channels * bits / 8
    uint16_t subTag = 0;       // with tag 0xFFFE: the sub-format's tag
    uint32_t dataBytes = 16;   // bytes of audio actually present
    int64_t declaredData = -1; // -1: dataBytes
    bool listBeforeFmt = false;
};

// Lays out RIFF/WAVE, an optional LIST chunk, fmt and data, with nothing after the audio; with the
// defaults fmt's id sits at offset 12, its size at 16, data's id at 36 and the audio at 44,
// offsets the broken-file cases below overwrite.
std::vector<uint8_t> makeWav(const Shape& s) {
    std::vector<uint8_t> b;
    putId(b, "RIFF");
    // Placeholder RIFF size, patched at the end once the length is known.
    put32(b, 0);
    putId(b, "WAVE");
    if (s.listBeforeFmt) { // odd-sized chunk: needs its pad byte skipped
        putId(b, "LIST");
        // Size 5 but six bytes follow, the sixth being the pad byte that keeps the next chunk on
        // an even offset; a parser that ignores the pad misses the fmt chunk.
        put32(b, 5);
        b.insert(b.end(), {'I', 'N', 'F', 'O', 'x', 0});
    }
    putId(b, "fmt ");
    const bool ext = s.tag == 0xFFFE;
    // 16 bytes for a plain fmt, 40 for the extensible one (the 18 of WAVEFORMATEX plus 22 extra).
    put32(b, ext ? 40 : 16);
    put16(b, s.tag);
    put16(b, s.channels);
    put32(b, s.rate);
    // A set blockAlign is written as given, even when it does not match channels and bits, so the
    // reader's own check of it can be tested.
    const uint16_t align = uint16_t(s.blockAlign >= 0 ? s.blockAlign : s.channels * s.bits / 8);
    // Byte rate follows the written align, e.g. 44100 * 4 = 176400 for the defaults.
    put32(b, s.rate * align);
    put16(b, align);
    put16(b, s.bits);
    if (ext) {
        put16(b, 22);
        put16(b, s.bits);
        // Channel mask: 3 for stereo, 4 for any other count.
        put32(b, s.channels == 2 ? 3 : 4);
        // The sub-format identifier begins with subTag; the 0 and the fixed 12 bytes after it are
        // the same for every tag.
        put16(b, s.subTag);
        put16(b, 0);
        static const uint8_t tail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                         0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), tail, tail + 12);
    }
    putId(b, "data");
    // declaredData lets the header claim a size other than the bytes actually appended, for
    // truncated and lying files.
    put32(b, uint32_t(s.declaredData >= 0 ? s.declaredData : s.dataBytes));
    // Audio bytes are 0, 1, 2 ..., enough for tests that only look at sizes and offsets.
    for (uint32_t i = 0; i < s.dataBytes; ++i)
        b.push_back(uint8_t(i));
    // RIFF size counts everything after its own 8 bytes, e.g. 60 - 8 = 52 for the defaults; memcpy
    // stores it in host byte order.
    const uint32_t riff = uint32_t(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    return b;
}

// Parses bytes in memory through the same parseWav a file goes through.
bool parse(const std::vector<uint8_t>& bytes, WavLayout* layout, std::string* error) {
    MemoryByteSource source(bytes.data(), bytes.size());
    return parseWav(source, layout, error);
}

// An in-memory sink whose writeAt can go back and patch earlier bytes, as the writer does with its
// size fields, and that fails like a full disk once a write would end past failAfter.
class MemorySink : public ByteSink {
public:
    std::vector<uint8_t> bytes;
    size_t failAfter = SIZE_MAX; // total bytes the "disk" holds
    bool write(const void* data, size_t n, std::string* error) override {
        // Appending is a writeAt at the current end, so both calls share the capacity check.
        if (!writeAt(bytes.size(), data, n, error)) return false;
        return true;
    }
    bool writeAt(uint64_t offset, const void* data, size_t n, std::string* error) override {
        // A write that would not fit is refused whole: nothing of it is copied and bytes keeps its
        // size.
        if (offset + n > failAfter) {
            *error = systemErrorText(ERROR_DISK_FULL);
            return false;
        }
        // Grows only when the write ends past the current end; a patch inside what was written
        // leaves the size alone.
        if (bytes.size() < offset + n) bytes.resize(size_t(offset + n));
        std::memcpy(&bytes[size_t(offset)], data, n);
        return true;
    }
};

// A folder under the system temp path named after this process, so two runs at once do not share
// files; if the folder already exists the path is still returned.
std::wstring tempFolder() {
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    std::wstring folder = std::wstring(path) + L"zephhost_test_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

// Every case's file carries 16 audio bytes, so frame count and data offset follow from the shape
// alone.
TEST(WavReader, AcceptsEveryPcmWidthAndFloatPlainOrExtensible) {
    struct Case {
        const char* name;
        Shape shape;
        SampleFormat sample;
        int channels;
        bool extensible;
    };
    Shape floatStereo;
    floatStereo.tag = 3;
    floatStereo.bits = 32;
    Shape extFloat = floatStereo;
    extFloat.tag = 0xFFFE;
    extFloat.subTag = 3;
    Shape extPcmMono;
    extPcmMono.tag = 0xFFFE;
    extPcmMono.subTag = 1;
    extPcmMono.channels = 1;
    Shape padded;
    padded.listBeforeFmt = true;
    padded.rate = 8000;
    // Plain or extensible PCM of the given width and channels; the comma expression sets both the
    // extensible tag and its PCM sub-tag.
    auto pcm = [](uint16_t bits, uint16_t channels, bool extensible) {
        Shape s;
        s.bits = bits;
        s.channels = channels;
        if (extensible) s.tag = 0xFFFE, s.subTag = 1;
        return s;
    };
    Shape float64 = floatStereo;
    float64.bits = 64;
    float64.channels = 1;
    const Case cases[] = {
        {"pcm16 stereo", Shape{}, SampleFormat::Pcm16, 2, false},
        {"float stereo", floatStereo, SampleFormat::Float32, 2, false},
        {"extensible float", extFloat, SampleFormat::Float32, 2, true},
        {"extensible pcm mono", extPcmMono, SampleFormat::Pcm16, 1, true},
        {"odd chunk before fmt", padded, SampleFormat::Pcm16, 2, false},
        {"pcm8 mono", pcm(8, 1, false), SampleFormat::Pcm8, 1, false},
        {"pcm24 stereo", pcm(24, 2, false), SampleFormat::Pcm24, 2, false},
        {"extensible pcm24 mono", pcm(24, 1, true), SampleFormat::Pcm24, 1, true},
        {"pcm32 stereo", pcm(32, 2, false), SampleFormat::Pcm32, 2, false},
        {"float64 mono", float64, SampleFormat::Float64, 1, false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = makeWav(c.shape);
        WavLayout layout;
        std::string error;
        ASSERT_TRUE(parse(file, &layout, &error)) << "case " << c.name << ": " << error;
        EXPECT_EQ(layout.format.sample, c.sample) << "case " << c.name;
        EXPECT_EQ(layout.format.channels, c.channels) << "case " << c.name;
        EXPECT_EQ(layout.format.sampleRate, c.shape.rate) << "case " << c.name;
        EXPECT_EQ(layout.format.extensible, c.extensible) << "case " << c.name;
        EXPECT_EQ(layout.format.blockAlign(), c.channels * c.shape.bits / 8) << "case " << c.name;
        // The 16 present bytes hold 16 / align whole frames, e.g. 2 frames of 6 bytes for 24-bit
        // stereo, the leftover 4 bytes dropped.
        EXPECT_EQ(layout.frames, 16u / layout.format.blockAlign()) << "case " << c.name;
        // dataOffset plus every present byte reaches the end of the file, since makeWav writes
        // nothing after the audio.
        EXPECT_EQ(layout.dataOffset + c.shape.dataBytes, file.size()) << "case " << c.name;
        // A leftover part of a frame in an honest chunk does not count as truncation.
        EXPECT_FALSE(layout.dataTruncated) << "case " << c.name;
        // waveFormatOf gives a plain WAVEFORMATEX even for extensible files: the tag becomes the
        // sub-format's, cbSize is 0 and the byte rate agrees with rate and align.
        const WAVEFORMATEX wf = waveFormatOf(layout.format);
        EXPECT_EQ(wf.wFormatTag, c.shape.tag == 0xFFFE ? c.shape.subTag : c.shape.tag) << "case " << c.name;
        EXPECT_EQ(wf.wBitsPerSample, c.shape.bits) << "case " << c.name;
        EXPECT_EQ(wf.cbSize, 0) << "case " << c.name;
        EXPECT_EQ(wf.nAvgBytesPerSec, wf.nSamplesPerSec * wf.nBlockAlign) << "case " << c.name;
    }
}

TEST(WavReader, RefusesUnsupportedAndBrokenFilesWithOneClearSentence) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* expected; // part of the message
    };
    // Builds the default file after one change to its shape.
    auto with = [](auto change) {
        Shape s;
        change(s);
        return makeWav(s);
    };
    // 64 bytes that begin as another format's file does.
    auto headed = [](const std::string& head) {
        std::vector<uint8_t> file(64, 0);
        std::memcpy(file.data(), head.data(), head.size());
        return file;
    };
    std::vector<uint8_t> notRiff = makeWav(Shape{});
    std::memcpy(notRiff.data(), "RIFX", 4);
    std::vector<uint8_t> rf64 = makeWav(Shape{});
    std::memcpy(rf64.data(), "RF64", 4);
    std::vector<uint8_t> noData = makeWav(Shape{});
    // Offset 36 holds data's id in the default layout; renamed, the file has no data chunk.
    std::memcpy(&noData[36], "junk", 4);
    std::vector<uint8_t> noFmt = makeWav(Shape{});
    // Offset 12 holds fmt's id; renamed, the file has no fmt chunk.
    std::memcpy(&noFmt[12], "junk", 4);
    std::vector<uint8_t> shortFmt = makeWav(Shape{});
    // Offset 16 is the low byte of fmt's size: 14, less than a plain fmt's 16.
    shortFmt[16] = 14;
    std::vector<uint8_t> hugeFirstChunk = makeWav(Shape{});
    // The first chunk, renamed, claims 0xFFFFFFFF bytes; the expected message shows the walk stops
    // there instead of reading past the file, and the fmt chunk after it is never reached.
    std::memcpy(&hugeFirstChunk[12], "junk", 4);
    std::memset(&hugeFirstChunk[16], 0xFF, 4);
    const Case cases[] = {
        {"12-bit", with([](Shape& s) { s.bits = 12, s.blockAlign = 4; }), "12-bit PCM is not supported"},
        {"20-bit", with([](Shape& s) { s.bits = 20, s.blockAlign = 6; }), "20-bit PCM is not supported"},
        {"16-bit float", with([](Shape& s) { s.tag = 3, s.bits = 16; }), "16-bit float is not supported"},
        {"three channels", with([](Shape& s) { s.channels = 3; }),
         "3 channels are not supported (the plug-ins take mono or stereo); take two of them first, e.g. sox "
         "in.wav out.wav remix 1,2"},
        {"six channels extensible", with([](Shape& s) { s.tag = 0xFFFE, s.subTag = 1, s.channels = 6; }),
         "6 channels"},
        {"zero channels", with([](Shape& s) { s.channels = 0, s.blockAlign = 0; }), "0 channels"},
        {"zero rate", with([](Shape& s) { s.rate = 0; }), "sample rate 0"},
        {"mp3 tag", with([](Shape& s) { s.tag = 0x55; }), "format tag 0x0055"},
        {"extensible mp3", with([](Shape& s) { s.tag = 0xFFFE, s.subTag = 0x55; }), "format tag 0x0055"},
        {"bad block align", with([](Shape& s) { s.blockAlign = 3; }), "block align 3"},
        {"empty", {}, "not a WAV file"},
        {"not riff", notRiff, "not a WAV file (no RIFF/WAVE header)"},
        {"flac", headed({"fLaC\0\0\0\x22", 8}),
         "not a WAV file but FLAC audio, which the host does not decode; convert it to WAV first, e.g. sox "
         "in.flac in.wav"},
        {"ogg", headed({"OggS\0\x02", 6}), "not a WAV file but Ogg audio"},
        {"mp3 with a tag", headed({"ID3\x04\0\0", 6}), "not a WAV file but MP3 audio"},
        {"mp3 frame", headed({"\xFF\xFB\x90\x64", 4}), "not a WAV file but MP3 audio"},
        {"aac frame", headed({"\xFF\xF1\x50\x80", 4}), "not a WAV file (no RIFF/WAVE header)"},
        {"aiff",
         headed({"FORM\0\0\0\x40"
                 "AIFF",
                 12}),
         "not a WAV file but AIFF audio"},
        {"rf64", rf64, "RF64"},
        {"no data", noData, "no data chunk"},
        {"no fmt", noFmt, "no fmt chunk"},
        {"short fmt", shortFmt, "fmt chunk of 14 bytes"},
        {"chunk larger than file", hugeFirstChunk, "no fmt chunk"},
    };
    for (const Case& c : cases) {
        WavLayout layout;
        std::string error;
        EXPECT_FALSE(parse(c.file, &layout, &error)) << "case " << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "case " << c.name << ": " << error;
        // Each refusal is a single line of text.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "case " << c.name;
    }
}

TEST(WavReader, CutsAnUnfinishedDataChunkToWholeFramesInTheFile) {
    Shape s;
    // 43 bytes: 10 frames of 4 bytes and 3 bytes of an eleventh.
    s.dataBytes = 4 * 10 + 3; // ten stereo frames and part of one
    s.declaredData = 0xFFFFFFFF;
    WavLayout layout;
    std::string error;
    // Declared 0xFFFFFFFF over 43 present bytes: the layout keeps only the 10 whole frames
    // present, 40 bytes, and flags truncation.
    ASSERT_TRUE(parse(makeWav(s), &layout, &error)) << error;
    EXPECT_TRUE(layout.dataTruncated);
    EXPECT_EQ(layout.frames, 10u);
    EXPECT_EQ(layout.dataBytes, 40u);

    s.declaredData = -1; // a trailing partial frame of an honest chunk is dropped too
    ASSERT_TRUE(parse(makeWav(s), &layout, &error)) << error;
    EXPECT_FALSE(layout.dataTruncated);
    EXPECT_EQ(layout.frames, 10u);
}

// A source of `size` bytes: `head` at the start, zeros after it (a sparse file, in memory).
class SparseSource : public ByteSource {
public:
    // A source of any size backed only by its head, so files of several GiB can be described
    // without that much memory.
    SparseSource(std::vector<uint8_t> head, uint64_t size) : m_head(std::move(head)), m_size(size) {}
    uint64_t size() const override { return m_size; }
    // Bytes past the head read as zero, and every read succeeds.
    bool readAt(uint64_t offset, void* dest, size_t bytes, std::string*) override {
        auto* out = static_cast<uint8_t*>(dest);
        for (size_t i = 0; i < bytes; ++i)
            out[i] = offset + i < m_head.size() ? m_head[size_t(offset + i)] : 0;
        return true;
    }

private:
    std::vector<uint8_t> m_head;
    uint64_t m_size;
};

TEST(WavReader, TellsWhatTheSystemParserMishandlesAndWhatNoHeaderCanSay) {
    struct Case {
        const char* name;
        std::vector<uint8_t> head;
        uint64_t size; // 0: the head is the whole file
        WavError error;
        uint64_t frames;
        bool formatAfterData, partialFrame;
    };
    // Mono 16-bit: fmt, then data of `bytes` (declared `declared`).
    auto file = [](bool fmtFirst, uint32_t bytes, uint32_t declared) {
        std::vector<uint8_t> fmt, data, b;
        putId(fmt, "fmt ");
        put32(fmt, 16);
        put16(fmt, 1);
        put16(fmt, 1);
        put32(fmt, 44100);
        put32(fmt, 88200);
        put16(fmt, 2);
        put16(fmt, 16);
        putId(data, "data");
        put32(data, declared);
        // Appends the audio as zeros plus one pad byte when its length is odd, e.g. 8821 bytes
        // become 8822.
        data.resize(data.size() + bytes + (bytes & 1), 0);
        putId(b, "RIFF");
        put32(b, 0);
        putId(b, "WAVE");
        // fmtFirst chooses the chunk order; with fmt first the audio starts at 44.
        const std::vector<uint8_t>& one = fmtFirst ? fmt : data;
        const std::vector<uint8_t>& two = fmtFirst ? data : fmt;
        b.insert(b.end(), one.begin(), one.end());
        b.insert(b.end(), two.begin(), two.end());
        return b;
    };
    const uint64_t k4GiB = uint64_t(1) << 32;
    // Frames are declared bytes over the 2-byte frame: 8820 gives 4410, 8821 gives 4410 and a
    // partial frame, 0x80001000 gives 0x40000800, which needs the size read as unsigned. When the
    // file holds exactly 4 GiB more after the header than the declared 4096, the parser must
    // report DataPast4GiB; with 5 bytes more than that, the declared 4096 stand and give 2048
    // frames.
    const Case cases[] = {
        {"plain", file(true, 8820, 8820), 0, WavError::None, 4410, false, false},
        {"fmt after data", file(false, 8820, 8820), 0, WavError::None, 4410, true, false},
        {"odd data size", file(true, 8821, 8821), 0, WavError::None, 4410, false, true},
        {"2 GiB and more", file(true, 0, 0x80001000u), 44 + 0x80001000ull, WavError::None, 0x40000800, false,
         false},
        {"size wrapped past 4 GiB", file(true, 0, 4096), 44 + k4GiB + 4096, WavError::DataPast4GiB, 0, false,
         false},
        {"size all ones, more after", file(true, 0, 0xFFFFFFFFu), 44 + k4GiB + 10, WavError::DataPast4GiB, 0,
         false, false},
        {"4 GiB of other chunks after", file(true, 0, 4096), 44 + 4096 + k4GiB + 5, WavError::None, 2048,
         false, false},
    };
    for (const Case& c : cases) {
        // A size of 0 in a case means the head is the whole file.
        SparseSource source(c.head, c.size ? c.size : c.head.size());
        WavLayout layout;
        std::string error;
        EXPECT_EQ(int(parseWavHeader(source, &layout, &error)), int(c.error))
            << "case " << c.name << ": " << error;
        // Refused cases only need to mention 4 GiB; their layout is not looked at.
        if (c.error != WavError::None) {
            EXPECT_NE(error.find("4 GiB"), std::string::npos) << "case " << c.name << ": " << error;
            continue;
        }
        EXPECT_EQ(layout.frames, c.frames) << "case " << c.name;
        EXPECT_EQ(layout.formatAfterData, c.formatAfterData) << "case " << c.name;
        EXPECT_EQ(layout.partialFrame(), c.partialFrame) << "case " << c.name;
        // fileBytes is the source's whole size, not the RIFF size.
        EXPECT_EQ(layout.fileBytes, source.size()) << "case " << c.name;
    }
}

TEST(WavReader, MutatedHeadersNeverReadOutsideTheFile) {
    // Fixed seed, so a failing round number reproduces the same file.
    std::mt19937 rng(1234);
    Shape ext;
    ext.tag = 0xFFFE;
    ext.subTag = 3;
    ext.bits = 32;
    const std::vector<uint8_t> seeds[] = {makeWav(Shape{}), makeWav(ext)};
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> file = seeds[round & 1];
        // 1 to 4 byte edits, each within the first 72 bytes, which covers the 44- and 68-byte
        // headers of the two seeds; the second modulo keeps the index inside the 60-byte default
        // seed.
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e)
            file[rng() % 72 % file.size()] = uint8_t(rng());
        // One round in four also cuts the file to a random shorter length, possibly empty.
        if (rng() % 4 == 0) file.resize(rng() % file.size());
        WavLayout layout;
        std::string error;
        if (parse(file, &layout, &error)) {
            ++accepted;
            // Whatever a mutated header claims, an accepted layout's audio lies within the file
            // and is a whole number of frames.
            ASSERT_LE(layout.dataOffset + layout.dataBytes, file.size()) << "case round " << round;
            ASSERT_EQ(layout.dataBytes, layout.frames * layout.format.blockAlign()) << "case round " << round;
        } else {
            // A refusal always carries a message.
            ASSERT_FALSE(error.empty()) << "case round " << round;
        }
    }
    // At least one mutated file must still parse, so the bounds checks above are exercised.
    EXPECT_GT(accepted, 0);
}

TEST(WavWriter, RoundTripsEveryFormatWithPatchedSizes) {
    struct Case {
        const char* name;
        SampleFormat sample;
        int channels;
        int bits;
    } cases[] = {
        {"pcm16", SampleFormat::Pcm16, 2, 16},        {"float", SampleFormat::Float32, 2, 32},
        {"pcm8 mono, odd", SampleFormat::Pcm8, 1, 8}, {"pcm24 mono, odd", SampleFormat::Pcm24, 1, 24},
        {"pcm24", SampleFormat::Pcm24, 2, 24},        {"pcm32", SampleFormat::Pcm32, 2, 32},
        {"float64", SampleFormat::Float64, 2, 64},
    };
    for (const Case& c : cases) {
        const char* name = c.name;
        const SampleFormat sample = c.sample;
        const bool isFloat = sample == SampleFormat::Float32 || sample == SampleFormat::Float64;
        WavFormat format;
        format.sample = sample;
        format.channels = c.channels;
        format.sampleRate = 48000;
        // 1001 frames, so one-byte and three-byte mono frames give an odd data size and need a pad
        // byte.
        std::vector<uint8_t> audio(size_t(format.blockAlign()) * 1001);
        for (size_t i = 0; i < audio.size(); ++i)
            audio[i] = uint8_t(i * 7);
        MemorySink sink;
        WavWriter writer;
        std::string error;
        ASSERT_TRUE(writer.begin(&sink, format, &error)) << "case " << name;
        // Two calls, 500 and 501 frames, so the counts must add up across writes.
        ASSERT_TRUE(writer.writeFrames(audio.data(), 500 * format.blockAlign(), &error)) << "case " << name;
        ASSERT_TRUE(
            writer.writeFrames(audio.data() + 500 * format.blockAlign(), 501 * format.blockAlign(), &error))
            << "case " << name;
        ASSERT_TRUE(writer.finish(&error)) << "case " << name;
        EXPECT_EQ(writer.frames(), 1001u) << "case " << name;
        // Float headers are 58 bytes: 12 of RIFF/WAVE, an 8 + 18-byte fmt, a 12-byte fact chunk
        // and the 8-byte data header; PCM has a 16-byte fmt and no fact, 44 bytes.
        const uint32_t header = WavWriter::headerBytes(sample);
        EXPECT_EQ(header, isFloat ? 58u : 44u) << "case " << name;
        const size_t pad = audio.size() & 1; // 1001 frames of an odd frame size
        ASSERT_EQ(sink.bytes.size(), header + audio.size() + pad) << "case " << name;
        // The RIFF size, patched at finish, counts the pad byte; the data size at header - 4 does
        // not.
        EXPECT_EQ(get32(sink.bytes, 4), sink.bytes.size() - 8) << "case " << name;
        EXPECT_EQ(get32(sink.bytes, header - 4), audio.size()) << "case " << name;
        // Offsets 34 and 20 are fmt's bit width and tag in both layouts, the tag 1 for PCM and 3
        // for float.
        EXPECT_EQ(sink.bytes[34] | sink.bytes[35] << 8, c.bits) << "case " << name;
        EXPECT_EQ(sink.bytes[20] | sink.bytes[21] << 8, isFloat ? 3 : 1) << "case " << name;
        if (isFloat) {
            // fact sits at 38, right after the 18-byte fmt, and holds the frame count at 46.
            EXPECT_EQ(std::memcmp(&sink.bytes[38], "fact", 4), 0) << "case " << name;
            EXPECT_EQ(get32(sink.bytes, 46), 1001u) << "case " << name;
        }
        WavLayout layout;
        ASSERT_TRUE(parse(sink.bytes, &layout, &error)) << "case " << name << ": " << error;
        EXPECT_EQ(layout.format.sample, sample) << "case " << name;
        EXPECT_EQ(layout.format.sampleRate, 48000u) << "case " << name;
        // The writer's files read back as plain, not extensible.
        EXPECT_FALSE(layout.format.extensible) << "case " << name;
        EXPECT_EQ(layout.frames, 1001u) << "case " << name;
        // The audio comes back byte for byte at dataOffset.
        EXPECT_EQ(std::memcmp(&sink.bytes[size_t(layout.dataOffset)], audio.data(), audio.size()), 0)
            << "case " << name;
    }
}

TEST(WavWriter, ReportsAFullDiskAndTheRiffLimit) {
    WavFormat format;
    format.channels = 2;
    format.sampleRate = 44100;
    std::vector<uint8_t> audio(4000);
    MemorySink sink;
    // The disk holds the 44-byte header and 2000 audio bytes, so the first write of 2000 fits and
    // the second does not.
    sink.failAfter = 44 + 2000;
    WavWriter writer;
    std::string error;
    ASSERT_TRUE(writer.begin(&sink, format, &error));
    EXPECT_TRUE(writer.writeFrames(audio.data(), 2000, &error));
    EXPECT_FALSE(writer.writeFrames(audio.data(), 2000, &error));
    EXPECT_EQ(error, systemErrorText(ERROR_DISK_FULL));
    // The refused write is not counted: dataBytes stays at the 2000 that fitted.
    EXPECT_EQ(writer.dataBytes(), 2000u);

    MemorySink unlimited;
    WavWriter big;
    ASSERT_TRUE(big.begin(&unlimited, format, &error));
    // The limit is checked before any byte is read, so the size alone is enough here.
    EXPECT_FALSE(big.writeFrames(audio.data(), size_t(0xFFFFFFF0u), &error));
    EXPECT_NE(error.find("4 GiB"), std::string::npos) << error;
    // After the refusal the sink holds only the header begin wrote.
    EXPECT_EQ(unlimited.bytes.size(), 44u);
}

TEST(TempFileSink, RenamesOnlyAWholeFileOverTheTarget) {
    const std::wstring folder = tempFolder();
    const std::wstring target = folder + L"\\out.wav";
    DeleteFileW(target.c_str());
    std::string error;
    {
        TempFileSink file;
        ASSERT_TRUE(file.open(target, &error)) << error;
        // Opening makes the temporary file at once; the target appears only on commit.
        EXPECT_TRUE(exists(file.tempPath()));
        EXPECT_FALSE(exists(target));
        ASSERT_TRUE(file.write("abcd", 4, &error));
        // writeAt patches byte 1 of what write put down, giving "aXcd".
        ASSERT_TRUE(file.writeAt(1, "X", 1, &error));
        ASSERT_TRUE(file.commit(&error)) << error;
        // After commit the temporary has become the target, so tempPath is empty.
        EXPECT_TRUE(file.tempPath().empty());
    }
    WavLayout layout;
    FileByteSource check;
    ASSERT_TRUE(check.open(target.c_str(), &error)) << error;
    char back[4];
    ASSERT_TRUE(check.readAt(0, back, 4, &error));
    EXPECT_EQ(std::string(back, 4), "aXcd");

    // A run that fails leaves the earlier target as it was and no temporary file behind.
    std::wstring tempPath;
    {
        TempFileSink file;
        ASSERT_TRUE(file.open(target, &error));
        tempPath = file.tempPath();
        ASSERT_TRUE(file.write("zzzzzzzz", 8, &error));
    }
    // Leaving scope without commit deletes the temporary; the target keeps its 4 bytes.
    EXPECT_FALSE(exists(tempPath));
    FileByteSource again;
    ASSERT_TRUE(again.open(target.c_str(), &error));
    EXPECT_EQ(again.size(), 4u);

    TempFileSink missingFolder;
    // Opening in a folder that does not exist fails with a message.
    EXPECT_FALSE(missingFolder.open(folder + L"\\no\\such\\folder\\out.wav", &error));
    EXPECT_FALSE(error.empty());
    DeleteFileW(target.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(TempFileSink, InPlaceWritesTheCallersFileAndMarksItWholeOnlyOnCommit) {
    const std::wstring folder = tempFolder();
    const std::wstring target = folder + L"\\caller.part1";
    const std::wstring done = target + L".done";
    std::string error;
    struct Case {
        const char* name;
        bool commit;
    } cases[] = {{"committed", true}, {"abandoned", false}};
    for (const Case& c : cases) {
        // The caller's file exists beforehand, holding 11 stale bytes.
        HANDLE made = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(made, INVALID_HANDLE_VALUE) << "case " << c.name;
        DWORD written = 0;
        WriteFile(made, "stale bytes", 11, &written, nullptr);
        CloseHandle(made);
        {
            TempFileSink file;
            ASSERT_TRUE(file.open(target, &error, OutputCommit::InPlace))
                << "case " << c.name << ": " << error;
            // In place, the sink writes the target itself instead of a temporary of its own.
            EXPECT_EQ(file.tempPath(), target) << "case " << c.name;
            ASSERT_TRUE(file.write("abc", 3, &error)) << "case " << c.name;
            // The .done marker is absent until commit.
            EXPECT_FALSE(exists(done)) << "case " << c.name;
            if (c.commit) {
                ASSERT_TRUE(file.commit(&error)) << "case " << c.name << ": " << error;
            }
        }
        // Committed, the target is kept and the marker made; abandoned, the sink removes the
        // target and makes no marker.
        EXPECT_EQ(exists(done), c.commit) << "case " << c.name;
        EXPECT_EQ(exists(target), c.commit) << "case " << c.name;
        if (c.commit) {
            FileByteSource check;
            ASSERT_TRUE(check.open(target.c_str(), &error)) << "case " << c.name;
            EXPECT_EQ(check.size(), 3u) << "case " << c.name << ": the caller's file is truncated first";
        }
        // Nothing else is made beside it: no temporary of the host's own.
        WIN32_FIND_DATAW found;
        // Matches any name that adds a further .part suffix to the target.
        HANDLE search = FindFirstFileW((folder + L"\\*.part1.part*").c_str(), &found);
        EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "case " << c.name;
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
        DeleteFileW(target.c_str());
        DeleteFileW(done.c_str());
    }
    TempFileSink missing;
    // In place needs the caller's file to exist: the open fails and creates nothing.
    EXPECT_FALSE(missing.open(folder + L"\\not-made.wav", &error, OutputCommit::InPlace));
    EXPECT_FALSE(exists(folder + L"\\not-made.wav"));
    RemoveDirectoryW(folder.c_str());
}

TEST(FileByteSource, ReportsMissingFilesAndFolders) {
    FileByteSource file;
    std::string error;
    // A missing path fails with a message.
    EXPECT_FALSE(file.open(L"C:\\no\\such\\file.wav", &error));
    EXPECT_FALSE(error.empty());
    WavLayout layout;
    // A folder given as a WAV file is refused with a message too.
    EXPECT_FALSE(readWavLayout(L"C:\\windows", &layout, &error));
    EXPECT_FALSE(error.empty());
}
