// WAV files for the host: a bounds-checked RIFF/WAVE reader that accepts 16-bit PCM and 32-bit
// float (plain or WAVE_FORMAT_EXTENSIBLE), mono or stereo, and refuses everything else with one
// clear sentence; and a writer that patches the chunk sizes at the end, checks every write, and
// writes through a temporary file beside the target that is renamed only when the file is whole.
//
// Every reader offset is checked against the real file size before it is used: a hostile header
// (sizes past the end, odd chunk lengths, chunks that wrap 32-bit arithmetic) yields an error or
// a shortened data range, never a read outside the file.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zephhost {

enum class SampleFormat : uint8_t { Pcm16, Float32 };

struct WavFormat {
    SampleFormat sample = SampleFormat::Pcm16;
    int channels = 0;
    uint32_t sampleRate = 0;
    // The file's own header said WAVE_FORMAT_EXTENSIBLE (the sample layout is still the plain one).
    bool extensible = false;

    int bytesPerSample() const { return sample == SampleFormat::Pcm16 ? 2 : 4; }
    int blockAlign() const { return bytesPerSample() * channels; }
    uint16_t formatTag() const { return sample == SampleFormat::Pcm16 ? 1 : 3; }
    // The plain WAVEFORMATEX (cbSize 0) the filters take for this layout.
    WAVEFORMATEX waveFormat() const;
};

// Where the audio of a parsed file lies.
struct WavLayout {
    WavFormat format;
    uint64_t dataOffset = 0; // absolute file offset of the first frame
    uint64_t dataBytes = 0;  // whole frames only
    uint64_t frames = 0;
    // The data chunk claimed more bytes than the file holds (a file whose writer never finished):
    // the range is cut to what exists.
    bool dataTruncated = false;

    double seconds() const { return format.sampleRate ? double(frames) / format.sampleRate : 0.0; }
};

// Random-access bytes to parse from (a file, or memory in the tests).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly `bytes` at `offset` (which the caller keeps inside size()); false on an I/O
    // failure, with a sentence in *error.
    virtual bool readAt(uint64_t offset, void* dest, size_t bytes, std::string* error) = 0;
};

// Sequential output with one patch-up pass (a file, or memory in the tests).
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Both write every byte or fail with a sentence in *error (a full disk says so).
    virtual bool write(const void* data, size_t bytes, std::string* error) = 0;
    virtual bool writeAt(uint64_t offset, const void* data, size_t bytes, std::string* error) = 0;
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

class FileByteSource : public ByteSource {
public:
    FileByteSource() = default;
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    bool open(const wchar_t* path, std::string* error);
    uint64_t size() const override { return m_size; }
    bool readAt(uint64_t offset, void* dest, size_t bytes, std::string* error) override;

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
    uint64_t m_size = 0;
};

// Parses the RIFF/WAVE structure and checks that the host can play it. On failure *error holds
// one sentence without the file name, e.g. "8-bit PCM is not supported (use 16-bit PCM or
// 32-bit float)".
bool parseWav(ByteSource& source, WavLayout* layout, std::string* error);

// Opens and parses a file; errors carry no file name either.
bool readWavLayout(const wchar_t* path, WavLayout* layout, std::string* error);

// Writes one WAV stream: the header with zero sizes at begin(), frames, then finish() patches the
// RIFF and data sizes (and the float files' fact chunk). PCM files get a 16-byte fmt chunk; float
// files tag 3 with cbSize 0 and a fact chunk. Refuses to grow past the 4 GiB limit of RIFF.
class WavWriter {
public:
    bool begin(ByteSink* sink, const WavFormat& format, std::string* error);
    // `bytes` must be whole frames.
    bool writeFrames(const void* data, size_t bytes, std::string* error);
    bool finish(std::string* error);

    uint64_t dataBytes() const { return m_dataBytes; }
    uint64_t frames() const { return m_format.channels ? m_dataBytes / m_format.blockAlign() : 0; }
    static uint32_t headerBytes(SampleFormat sample) { return sample == SampleFormat::Pcm16 ? 44u : 58u; }

private:
    ByteSink* m_sink = nullptr;
    WavFormat m_format;
    uint64_t m_dataBytes = 0;
};

// A file written under a temporary name beside its target ("<target>.part<pid>"): commit()
// flushes, closes and renames it over the target; anything else (abandon(), destruction, a
// failed write) deletes it, so no half-written file is ever left under the target's name.
class TempFileSink : public ByteSink {
public:
    TempFileSink() = default;
    ~TempFileSink() override { abandon(); }
    TempFileSink(const TempFileSink&) = delete;
    TempFileSink& operator=(const TempFileSink&) = delete;

    bool open(const std::wstring& target, std::string* error);
    bool write(const void* data, size_t bytes, std::string* error) override;
    bool writeAt(uint64_t offset, const void* data, size_t bytes, std::string* error) override;
    bool commit(std::string* error);
    void abandon();

    const std::wstring& tempPath() const { return m_tempPath; }

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
    std::wstring m_target;
    std::wstring m_tempPath;
    uint64_t m_position = 0;
};

// A sentence for a Win32 error code ("There is not enough space on the disk."), UTF-8.
std::string systemErrorText(DWORD code);
// UTF-8 form of a wide string, for messages.
std::string narrow(const std::wstring& text);
std::wstring widen(const std::string& utf8);

} // namespace zephhost
