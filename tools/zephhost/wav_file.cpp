#include "wav_file.h"

#include <cstring>
#include <vector>

namespace zephhost {
namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
// Chunk walks stop after this many chunks: a file of millions of empty chunks is not audio.
constexpr int kMaxChunks = 65536;
// Above this the rate is a corrupt header rather than audio (and bytes per second would overflow).
constexpr uint32_t kMaxSampleRate = 1000000;
constexpr uint64_t kRiffLimit = 0xFFFFFFFFull;

uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// The Data2..Data4 tail shared by the KSDATAFORMAT_SUBTYPE_* GUIDs of plain wave tags:
// {tag-0000-0010-8000-00AA00389B71}.
bool subtypeTag(const uint8_t* guid, uint16_t* tag) {
    static const uint8_t kTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    if (guid[2] != 0 || guid[3] != 0 || std::memcmp(guid + 4, kTail, sizeof(kTail)) != 0) return false;
    *tag = le16(guid);
    return true;
}

bool checkFormat(const uint8_t* fmt, uint32_t fmtBytes, WavFormat* format, std::string* error) {
    uint16_t tag = le16(fmt);
    const uint16_t channels = le16(fmt + 2);
    const uint32_t rate = le32(fmt + 4);
    const uint16_t blockAlign = le16(fmt + 12);
    const uint16_t bits = le16(fmt + 14);
    format->extensible = false;
    if (tag == kTagExtensible) {
        if (fmtBytes < 40 || le16(fmt + 16) < 22)
            return fail(error, "broken WAVE_FORMAT_EXTENSIBLE header (fmt chunk too short)");
        uint16_t subTag = 0;
        if (!subtypeTag(fmt + 24, &subTag))
            return fail(error, "unsupported WAVE_FORMAT_EXTENSIBLE sub-format");
        tag = subTag;
        format->extensible = true;
    }
    if (channels == 0) return fail(error, "invalid WAV header: 0 channels");
    if (rate == 0 || rate > kMaxSampleRate)
        return fail(error, "invalid WAV header: sample rate " + std::to_string(rate) + " Hz");
    if (tag == kTagPcm) {
        if (bits != 16)
            return fail(error,
                        std::to_string(bits) + "-bit PCM is not supported (use 16-bit PCM or 32-bit float)");
        format->sample = SampleFormat::Pcm16;
    } else if (tag == kTagFloat) {
        if (bits != 32)
            return fail(error, std::to_string(bits) +
                                   "-bit float is not supported (use 16-bit PCM or 32-bit float)");
        format->sample = SampleFormat::Float32;
    } else {
        char hex[8];
        wsprintfA(hex, "0x%04X", tag);
        return fail(error, std::string("compressed or unknown WAV encoding (format tag ") + hex +
                               "); use 16-bit PCM or 32-bit float");
    }
    if (channels > 2)
        return fail(error, std::to_string(channels) + " channels are not supported (mono or stereo only)");
    format->channels = channels;
    format->sampleRate = rate;
    if (blockAlign != format->blockAlign())
        return fail(error, "invalid WAV header: block align " + std::to_string(blockAlign) + ", expected " +
                               std::to_string(format->blockAlign()));
    return true;
}

} // namespace

WAVEFORMATEX WavFormat::waveFormat() const {
    WAVEFORMATEX wf{};
    wf.wFormatTag = formatTag();
    wf.nChannels = WORD(channels);
    wf.nSamplesPerSec = sampleRate;
    wf.nBlockAlign = WORD(blockAlign());
    wf.nAvgBytesPerSec = sampleRate * wf.nBlockAlign;
    wf.wBitsPerSample = WORD(bytesPerSample() * 8);
    wf.cbSize = 0;
    return wf;
}

bool MemoryByteSource::readAt(uint64_t offset, void* dest, size_t bytes, std::string* error) {
    if (offset > m_bytes || bytes > m_bytes - offset) return fail(error, "read past the end of the data");
    std::memcpy(dest, m_data + offset, bytes);
    return true;
}

FileByteSource::~FileByteSource() {
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
}

bool FileByteSource::open(const wchar_t* path, std::string* error) {
    m_file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (m_file == INVALID_HANDLE_VALUE) return fail(error, systemErrorText(GetLastError()));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(m_file, &info)) return fail(error, systemErrorText(GetLastError()));
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return fail(error, "is a folder, not a file");
    m_size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

bool FileByteSource::readAt(uint64_t offset, void* dest, size_t bytes, std::string* error) {
    if (offset > m_size || bytes > m_size - offset) return fail(error, "read past the end of the file");
    auto* out = static_cast<uint8_t*>(dest);
    while (bytes > 0) {
        OVERLAPPED at{};
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        const DWORD chunk = bytes > (1u << 30) ? (1u << 30) : DWORD(bytes);
        DWORD got = 0;
        if (!ReadFile(m_file, out, chunk, &got, &at)) return fail(error, systemErrorText(GetLastError()));
        if (got == 0) return fail(error, "the file ended early");
        out += got;
        offset += got;
        bytes -= got;
    }
    return true;
}

bool parseWav(ByteSource& source, WavLayout* layout, std::string* error) {
    const uint64_t fileBytes = source.size();
    uint8_t riff[12];
    if (fileBytes < sizeof(riff)) return fail(error, "not a WAV file (too short)");
    if (!source.readAt(0, riff, sizeof(riff), error)) return false;
    if (std::memcmp(riff, "RF64", 4) == 0) return fail(error, "RF64 files are not supported");
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return fail(error, "not a WAV file (no RIFF/WAVE header)");

    bool haveFormat = false;
    bool haveData = false;
    WavLayout result;
    uint64_t position = 12;
    for (int chunk = 0; chunk < kMaxChunks && position + 8 <= fileBytes; ++chunk) {
        uint8_t header[8];
        if (!source.readAt(position, header, sizeof(header), error)) return false;
        const uint64_t body = position + 8;
        const uint64_t bodyBytes = le32(header + 4);
        const uint64_t available = fileBytes - body;
        if (std::memcmp(header, "fmt ", 4) == 0 && !haveFormat) {
            if (bodyBytes < 16)
                return fail(error,
                            "invalid WAV header: fmt chunk of " + std::to_string(bodyBytes) + " bytes");
            if (bodyBytes > available)
                return fail(error, "invalid WAV header: fmt chunk runs past the end of the file");
            uint8_t fmt[40] = {};
            const uint32_t fmtBytes = uint32_t(bodyBytes < sizeof(fmt) ? bodyBytes : sizeof(fmt));
            if (!source.readAt(body, fmt, fmtBytes, error)) return false;
            if (!checkFormat(fmt, fmtBytes, &result.format, error)) return false;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0 && !haveData) {
            result.dataOffset = body;
            result.dataBytes = bodyBytes;
            if (bodyBytes > available) {
                result.dataBytes = available;
                result.dataTruncated = true;
            }
            haveData = true;
        }
        if (haveFormat && haveData) break;
        // Chunks are padded to even lengths; a size that runs past the end ends the walk.
        const uint64_t next = body + bodyBytes + (bodyBytes & 1);
        if (next > fileBytes) break;
        position = next;
    }
    if (!haveFormat) return fail(error, "invalid WAV file: no fmt chunk");
    if (!haveData) return fail(error, "invalid WAV file: no data chunk");
    const uint64_t frameBytes = uint64_t(result.format.blockAlign());
    result.frames = result.dataBytes / frameBytes;
    result.dataBytes = result.frames * frameBytes;
    *layout = result;
    return true;
}

bool readWavLayout(const wchar_t* path, WavLayout* layout, std::string* error) {
    FileByteSource file;
    if (!file.open(path, error)) return false;
    return parseWav(file, layout, error);
}

bool WavWriter::begin(ByteSink* sink, const WavFormat& format, std::string* error) {
    m_sink = sink;
    m_format = format;
    m_format.extensible = false;
    m_dataBytes = 0;
    uint8_t header[58] = {};
    const bool isFloat = format.sample == SampleFormat::Float32;
    const uint32_t fmtBytes = isFloat ? 18 : 16;
    std::memcpy(header, "RIFF", 4);
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    put32(header + 16, fmtBytes);
    const WAVEFORMATEX wf = m_format.waveFormat();
    put16(header + 20, wf.wFormatTag);
    put16(header + 22, wf.nChannels);
    put32(header + 24, wf.nSamplesPerSec);
    put32(header + 28, wf.nAvgBytesPerSec);
    put16(header + 32, wf.nBlockAlign);
    put16(header + 34, wf.wBitsPerSample);
    uint8_t* next = header + 36;
    if (isFloat) {
        put16(next, 0); // cbSize
        std::memcpy(next + 2, "fact", 4);
        put32(next + 6, 4);
        put32(next + 10, 0);
        next += 14;
    }
    std::memcpy(next, "data", 4);
    put32(next + 4, 0);
    next += 8;
    return m_sink->write(header, size_t(next - header), error);
}

bool WavWriter::writeFrames(const void* data, size_t bytes, std::string* error) {
    if (bytes % m_format.blockAlign() != 0) return fail(error, "internal error: partial frame written");
    if (headerBytes(m_format.sample) + m_dataBytes + bytes > kRiffLimit)
        return fail(error, "the output would exceed the 4 GiB limit of WAV files");
    if (!m_sink->write(data, bytes, error)) return false;
    m_dataBytes += bytes;
    return true;
}

bool WavWriter::finish(std::string* error) {
    const uint32_t header = headerBytes(m_format.sample);
    if (m_dataBytes & 1) {
        // A data chunk of odd length gets its pad byte (cannot happen with 16-bit frames).
        const uint8_t pad = 0;
        if (!m_sink->write(&pad, 1, error)) return false;
    }
    uint8_t value[4];
    put32(value, uint32_t(header - 8 + m_dataBytes + (m_dataBytes & 1)));
    if (!m_sink->writeAt(4, value, 4, error)) return false;
    if (m_format.sample == SampleFormat::Float32) {
        put32(value, uint32_t(frames()));
        if (!m_sink->writeAt(46, value, 4, error)) return false;
    }
    put32(value, uint32_t(m_dataBytes));
    return m_sink->writeAt(header - 4, value, 4, error);
}

bool TempFileSink::open(const std::wstring& target, std::string* error) {
    abandon();
    m_target = target;
    m_tempPath = target + L".part" + std::to_wstring(GetCurrentProcessId());
    m_position = 0;
    m_file = CreateFileW(m_tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (m_file == INVALID_HANDLE_VALUE) {
        m_tempPath.clear();
        return fail(error, systemErrorText(GetLastError()));
    }
    return true;
}

bool TempFileSink::write(const void* data, size_t bytes, std::string* error) {
    if (!writeAt(m_position, data, bytes, error)) return false;
    m_position += bytes;
    return true;
}

bool TempFileSink::writeAt(uint64_t offset, const void* data, size_t bytes, std::string* error) {
    if (m_file == INVALID_HANDLE_VALUE) return fail(error, "the output file is not open");
    const auto* in = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        OVERLAPPED at{};
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        const DWORD chunk = bytes > (1u << 30) ? (1u << 30) : DWORD(bytes);
        DWORD written = 0;
        if (!WriteFile(m_file, in, chunk, &written, &at)) return fail(error, systemErrorText(GetLastError()));
        // A short write without an error is how some file systems report a full disk.
        if (written == 0) return fail(error, systemErrorText(ERROR_DISK_FULL));
        in += written;
        offset += written;
        bytes -= written;
    }
    return true;
}

bool TempFileSink::commit(std::string* error) {
    if (m_file == INVALID_HANDLE_VALUE) return fail(error, "the output file is not open");
    // Flushing reports a full disk that delayed allocation hid from WriteFile.
    if (!FlushFileBuffers(m_file)) {
        const DWORD code = GetLastError();
        abandon();
        return fail(error, systemErrorText(code));
    }
    CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    if (!MoveFileExW(m_tempPath.c_str(), m_target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        abandon();
        return fail(error, systemErrorText(code));
    }
    m_tempPath.clear();
    return true;
}

void TempFileSink::abandon() {
    if (m_file != INVALID_HANDLE_VALUE) {
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }
    if (!m_tempPath.empty()) {
        DeleteFileW(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

std::string systemErrorText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length && text ? std::wstring(text, length) : L"";
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    if (message.empty()) message = L"system error " + std::to_wstring(code);
    return narrow(message);
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], bytes, nullptr, nullptr);
    return out;
}

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int chars = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &out[0], chars);
    return out;
}

} // namespace zephhost
