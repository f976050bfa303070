// WAV files for the host on Win32: the file byte source the header parser (wav_header.h) reads,
// and a writer that patches the chunk sizes at the end, checks every write, and writes through a
// temporary file beside the target that is renamed only when the file is whole.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <cstddef>
#include <cstdint>
#include <string>

#include "wav_header.h"

namespace zephhost {

// The plain WAVEFORMATEX (cbSize 0) the filters take for this layout.
WAVEFORMATEX waveFormatOf(const WavFormat& format);

// Sequential output with one patch-up pass (a file, or memory in the tests).
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Both write every byte or fail with a sentence in *error (a full disk says so).
    virtual bool write(const void* data, size_t bytes, std::string* error) = 0;
    virtual bool writeAt(uint64_t offset, const void* data, size_t bytes, std::string* error) = 0;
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

// Opens and parses a file; errors carry no file name either.
bool readWavLayout(const wchar_t* path, WavLayout* layout, std::string* error);

// True when both paths exist and name one file (a link, another spelling).
bool sameFile(const std::wstring& a, const std::wstring& b);

// Writes one WAV stream: the header with zero sizes at begin(), frames, then finish() patches the
// RIFF and data sizes (and the float files' fact chunk). PCM files (8 to 32 bits) get a 16-byte
// fmt chunk; float files (32 or 64 bits) tag 3 with cbSize 0 and a fact chunk. Refuses to grow past the 4 GiB
// limit of RIFF.
class WavWriter {
public:
    bool begin(ByteSink* sink, const WavFormat& format, std::string* error);
    // `bytes` must be whole frames.
    bool writeFrames(const void* data, size_t bytes, std::string* error);
    bool finish(std::string* error);

    uint64_t dataBytes() const { return m_dataBytes; }
    uint64_t frames() const { return m_format.channels ? m_dataBytes / m_format.blockAlign() : 0; }
    static uint32_t headerBytes(SampleFormat sample) {
        return sample == SampleFormat::Float32 || sample == SampleFormat::Float64 ? 58u : 44u;
    }

private:
    ByteSink* m_sink = nullptr;
    WavFormat m_format;
    uint64_t m_dataBytes = 0;
};

// How an output reaches its name.
enum class OutputCommit : uint8_t {
    // Written under a temporary name beside the target and renamed over it when whole.
    Rename,
    // Written into the file named, which the caller made (empty) as the temporary and moves into
    // place itself: a wrapper that reaches the user's folder through links, under names the
    // system might misread (letter case, characters Windows refuses). The empty file
    // "<target>.done" tells the caller that the file is whole.
    InPlace,
};

// A file written under a temporary name beside its target ("<target>.part<tag>", the tag being
// the process id or the wrapper's ZEPH_PART_TAG): commit() flushes, closes and renames it over
// the target; anything else (abandon(), destruction, a failed write) deletes it, so no
// half-written file is ever left under the target's name. While open, the file holds a lock;
// open() first deletes the target's unlocked "<target>.part<digits>" files, which killed runs
// left behind. With OutputCommit::InPlace the target itself is the temporary: open() requires it
// to exist and truncates it, commit() flushes and closes it and then makes "<target>.done", and a
// failure deletes the target's name.
class TempFileSink : public ByteSink {
public:
    TempFileSink() = default;
    ~TempFileSink() override { abandon(); }
    TempFileSink(const TempFileSink&) = delete;
    TempFileSink& operator=(const TempFileSink&) = delete;

    bool open(const std::wstring& target, std::string* error, OutputCommit how = OutputCommit::Rename);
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
    OutputCommit m_commit = OutputCommit::Rename;
};

// A sentence for a Win32 error code ("There is not enough space on the disk."), UTF-8.
std::string systemErrorText(DWORD code);
// UTF-8 form of a wide string, for messages.
std::string narrow(const std::wstring& text);
std::wstring widen(const std::string& utf8);

} // namespace zephhost
