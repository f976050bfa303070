/*
 * Reads and writes WAV files through Win32 handles. FileByteSource opens a disk file and serves
 * bounded reads to parseWav, and WavWriter puts a header with zero sizes into a ByteSink, appends
 * whole frames and patches the sizes in finish(). TempFileSink is the file ByteSink: it writes a
 * locked "<target>.part<tag>" file (or the target itself in place), then renames it or marks it
 * done on commit and deletes it on any other ending. The expected order is open, begin,
 * writeFrames any number of times, finish, commit. Both file classes move their bytes through
 * transferAt at explicit offsets.
 */
#include "wav_file.h"

#include <cstring>
#include <vector>

namespace zephhost {
namespace {

// The largest value a 32-bit RIFF size field holds; writeFrames checks the whole file (header plus
// data) against it.
constexpr uint64_t kRiffLimit = 0xFFFFFFFFull;

// RIFF fields are little-endian: the low byte goes first, so put32(p, 0x12345678) stores 78 56 34
// 12.
void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Returns false so that callers can write `return fail(...)`; `error` may be null.
bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// `bytes` from `data` on at the 64-bit `offset` through `io(data, count, &moved, &overlapped)`
// (ReadFile or WriteFile), in pieces of at most 1 GiB; a piece that moves nothing fails with the
// text `none()`.
template <class Byte, class Io, class None>
bool transferAt(uint64_t offset, Byte* data, size_t bytes, std::string* error, Io io, None none) {
    while (bytes > 0) {
        // A fresh OVERLAPPED per piece carries that piece's offset, so each read or write lands at
        // its position regardless of the handle's file pointer.
        OVERLAPPED at{};
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        // DWORD counts cap a piece at 1 GiB: 3 GiB moves as three pieces, and a short transfer
        // just leaves more for the next turn.
        const DWORD chunk = bytes > (1u << 30) ? (1u << 30) : DWORD(bytes);
        DWORD moved = 0;
        if (!io(data, chunk, &moved, &at)) return fail(error, systemErrorText(GetLastError()));
        // Without this check a transfer that moves nothing would loop forever.
        if (moved == 0) return fail(error, none());
        data += moved;
        offset += moved;
        bytes -= moved;
    }
    return true;
}

} // namespace

WAVEFORMATEX waveFormatOf(const WavFormat& format) {
    WAVEFORMATEX wf{};
    wf.wFormatTag = format.formatTag();
    wf.nChannels = WORD(format.channels);
    wf.nSamplesPerSec = format.sampleRate;
    wf.nBlockAlign = WORD(format.blockAlign());
    // For 48000 Hz stereo 16-bit, block align is 4 and the average rate 192000 bytes a second.
    wf.nAvgBytesPerSec = format.sampleRate * wf.nBlockAlign;
    wf.wBitsPerSample = WORD(format.bytesPerSample() * 8);
    wf.cbSize = 0;
    return wf;
}

FileByteSource::~FileByteSource() {
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
}

bool FileByteSource::open(const wchar_t* path, std::string* error) {
    m_file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (m_file == INVALID_HANDLE_VALUE) {
        // Saved at once, because GetFileAttributesW below may overwrite the last error.
        const DWORD code = GetLastError();
        // A folder cannot be opened as a file: say so rather than "Access denied".
        const DWORD attributes = GetFileAttributesW(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return fail(error, "not a regular file (a folder)");
        return fail(error, systemErrorText(code));
    }
    // Pipes and devices have no size to parse a header against.
    if (GetFileType(m_file) != FILE_TYPE_DISK) return fail(error, "not a regular file (a pipe or a device)");
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(m_file, &info)) return fail(error, systemErrorText(GetLastError()));
    // The open handle's own attributes are checked as well as the path's.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return fail(error, "not a regular file (a folder)");
    m_size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

bool FileByteSource::readAt(uint64_t offset, void* dest, size_t bytes, std::string* error) {
    // Written as `bytes > m_size - offset` so that offset plus bytes cannot overflow; a zero-byte
    // read at exactly m_size passes.
    if (offset > m_size || bytes > m_size - offset) return fail(error, "read past the end of the file");
    return transferAt(
        offset, static_cast<uint8_t*>(dest), bytes, error,
        [&](uint8_t* out, DWORD chunk, DWORD* got, OVERLAPPED* at) {
            return ReadFile(m_file, out, chunk, got, at);
        },
        [] { return std::string("the file ended early"); });
}

bool readWavLayout(const wchar_t* path, WavLayout* layout, std::string* error) {
    FileByteSource file;
    if (!file.open(path, error)) return false;
    return parseWav(file, layout, error);
}

namespace {

bool fileIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info) {
    // Access 0 with FILE_FLAG_BACKUP_SEMANTICS opens folders as well as files, and the broad
    // sharing lets it open files others hold; the volume serial and file index then identify the
    // file.
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(file, info) != FALSE;
    CloseHandle(file);
    return ok;
}

} // namespace

bool sameFile(const std::wstring& a, const std::wstring& b) {
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return fileIdentity(a, &first) && fileIdentity(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

bool WavWriter::begin(ByteSink* sink, const WavFormat& format, std::string* error) {
    m_sink = sink;
    m_format = format;
    // Output always gets a plain fmt chunk, so the extensible flag is cleared before waveFormatOf
    // reads m_format.
    m_format.extensible = false;
    m_dataBytes = 0;
    // Room for the float layout: 12 (RIFF) + 26 (fmt with cbSize) + 12 (fact) + 8 (data header) =
    // 58; PCM uses 12 + 24 + 8 = 44, matching headerBytes.
    uint8_t header[58] = {};
    const bool isFloat = format.isFloat();
    const uint32_t fmtBytes = isFloat ? 18 : 16;
    std::memcpy(header, "RIFF", 4);
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    put32(header + 16, fmtBytes);
    const WAVEFORMATEX wf = waveFormatOf(m_format);
    put16(header + 20, wf.wFormatTag);
    put16(header + 22, wf.nChannels);
    put32(header + 24, wf.nSamplesPerSec);
    put32(header + 28, wf.nAvgBytesPerSec);
    put16(header + 32, wf.nBlockAlign);
    put16(header + 34, wf.wBitsPerSample);
    uint8_t* next = header + 36;
    // Float files: cbSize 0 at offset 36, then a fact chunk whose frame count sits at offset 46
    // and is patched by finish().
    if (isFloat) {
        put16(next, 0); // cbSize
        std::memcpy(next + 2, "fact", 4);
        put32(next + 6, 4);
        put32(next + 10, 0);
        next += 14;
    }
    std::memcpy(next, "data", 4);
    // Zero data size for now; finish() writes the real one.
    put32(next + 4, 0);
    next += 8;
    return m_sink->write(header, size_t(next - header), error);
}

bool WavWriter::writeFrames(const void* data, size_t bytes, std::string* error) {
    if (bytes % m_format.blockAlign() != 0) return fail(error, "internal error: partial frame written");
    // With a 44-byte PCM header, data may grow to 0xFFFFFFFF - 44 bytes before this refuses.
    if (headerBytes(m_format.sample) + m_dataBytes + bytes > kRiffLimit)
        return fail(error, "the output would exceed the 4 GiB limit of WAV files");
    if (!m_sink->write(data, bytes, error)) return false;
    m_dataBytes += bytes;
    return true;
}

bool WavWriter::finish(std::string* error) {
    const uint32_t header = headerBytes(m_format.sample);
    // The pad byte is written to the sink but not counted in m_dataBytes; only the RIFF size
    // includes it.
    if (m_dataBytes & 1) {
        // A data chunk of odd length gets its pad byte (8- and 24-bit mono frames).
        const uint8_t pad = 0;
        if (!m_sink->write(&pad, 1, error)) return false;
    }
    uint8_t value[4];
    // RIFF size is the file length minus 8: for PCM with 1001 data bytes, 44 - 8 + 1001 + 1 =
    // 1038.
    put32(value, uint32_t(header - 8 + m_dataBytes + (m_dataBytes & 1)));
    if (!m_sink->writeAt(4, value, 4, error)) return false;
    if (m_format.isFloat()) {
        put32(value, uint32_t(frames()));
        if (!m_sink->writeAt(46, value, 4, error)) return false;
    }
    put32(value, uint32_t(m_dataBytes));
    // The data size field is the last four header bytes: offset 40 for PCM, 54 for float.
    return m_sink->writeAt(header - 4, value, 4, error);
}

namespace {

// The byte range a live writer holds locked in its temporary file (past any data it writes): a
// file whose lock can be taken belongs to a run that has ended. Wine maps the lock onto a POSIX
// record lock, so runs in other prefixes see it too.
constexpr DWORD kLiveLockHigh = 0x40000000;

// Tries for one byte at offset 0x40000000 << 32, far beyond any data, without waiting: success
// means no other handle holds it.
bool lockLiveRange(HANDLE file) {
    OVERLAPPED at{};
    at.OffsetHigh = kLiveLockHigh;
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != FALSE;
}

bool allDigits(const std::wstring& text) {
    // At most 10 digits, the width of a DWORD in decimal.
    if (text.empty() || text.size() > 10) return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9') return false;
    return true;
}

// "<pid>", or the wrapper's tag (digits) from ZEPH_PART_TAG: a wrapper that knows the tag can
// remove the file when the host is killed before it could.
std::wstring partTag() {
    wchar_t tag[16] = {};
    const DWORD n = GetEnvironmentVariableW(L"ZEPH_PART_TAG", tag, 16);
    // A value too long for the buffer makes the call return the needed size (16 or more), which is
    // rejected here along with non-digit tags.
    if (n > 0 && n < 16 && allDigits(tag)) return tag;
    return std::to_wstring(GetCurrentProcessId());
}

// Deletes "<target>.part<digits>" files left by runs that were killed: only those no live run
// holds locked, and nothing else in the folder.
void removeStaleParts(const std::wstring& target) {
    // `folder` keeps its trailing slash (or is empty), and `prefix` is the bare file name plus
    // ".part".
    const size_t slash = target.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
    const std::wstring prefix = target.substr(folder.size()) + L".part";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((target + L".part*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        // The wildcard match is looser than wanted, so each name is checked again: the exact
        // prefix, ignoring case, followed only by digits.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.size() <= prefix.size() ||
            lstrcmpiW(name.substr(0, prefix.size()).c_str(), prefix.c_str()) != 0 ||
            !allDigits(name.substr(prefix.size())))
            continue;
        const std::wstring path = folder + name;
        HANDLE file =
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // A live writer in this prefix opened its file with no sharing, so this open fails and the
        // file is kept.
        if (file == INVALID_HANDLE_VALUE) continue; // held open by a live run in this prefix
        // A live run in another prefix lets the open succeed but still holds the lock, so the take
        // fails and the file stays.
        const bool stale = lockLiveRange(file);
        CloseHandle(file);
        // The handle, and with it any lock just taken, is closed before the delete.
        if (stale) DeleteFileW(path.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// The caller's sign that an in-place output is whole: an empty file beside it.
bool markDone(const std::wstring& target) {
    HANDLE done = CreateFileW((target + L".done").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (done == INVALID_HANDLE_VALUE) return false;
    CloseHandle(done);
    return true;
}

} // namespace

bool TempFileSink::open(const std::wstring& target, std::string* error, OutputCommit how) {
    // Deletes whatever a previous open on this sink left unfinished.
    abandon();
    m_commit = how;
    m_target = target;
    m_position = 0;
    if (how == OutputCommit::InPlace) {
        m_tempPath = target;
    } else {
        // Stale parts are cleared before this run's own name is chosen.
        removeStaleParts(target);
        m_tempPath = target + L".part" + partTag();
    }
    // No sharing keeps other opens out while writing; TRUNCATE_EXISTING makes the in-place open
    // fail when the caller has not made the file.
    m_file = CreateFileW(m_tempPath.c_str(), GENERIC_WRITE, 0, nullptr,
                         how == OutputCommit::InPlace ? TRUNCATE_EXISTING : CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE) {
        // Cleared so that abandon() never deletes a file this sink did not create, such as an
        // existing in-place target.
        m_tempPath.clear();
        return fail(error, systemErrorText(GetLastError()));
    }
    // The result is not checked; the lock only marks the file as live for removeStaleParts.
    lockLiveRange(m_file); // released with the handle, also when the process is killed
    return true;
}

bool TempFileSink::write(const void* data, size_t bytes, std::string* error) {
    // Only appends advance m_position; writeAt on its own leaves it alone, so finish()'s header
    // patches do not move the append point.
    if (!writeAt(m_position, data, bytes, error)) return false;
    m_position += bytes;
    return true;
}

bool TempFileSink::writeAt(uint64_t offset, const void* data, size_t bytes, std::string* error) {
    if (m_file == INVALID_HANDLE_VALUE) return fail(error, "the output file is not open");
    return transferAt(
        offset, static_cast<const uint8_t*>(data), bytes, error,
        [&](const uint8_t* in, DWORD chunk, DWORD* written, OVERLAPPED* at) {
            return WriteFile(m_file, in, chunk, written, at);
        },
        // A short write without an error is how some file systems report a full disk.
        [] { return systemErrorText(ERROR_DISK_FULL); });
}

bool TempFileSink::commit(std::string* error) {
    if (m_file == INVALID_HANDLE_VALUE) return fail(error, "the output file is not open");
    // Flushing reports a full disk that delayed allocation hid from WriteFile.
    if (!FlushFileBuffers(m_file)) {
        const DWORD code = GetLastError();
        // Abandoning deletes the temporary, which in place is the target's own name.
        abandon();
        return fail(error, systemErrorText(code));
    }
    CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    const bool placed = m_commit == OutputCommit::Rename
                            ? MoveFileExW(m_tempPath.c_str(), m_target.c_str(),
                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                            : markDone(m_target);
    if (!placed) {
        // Read before abandon(), whose calls could replace the error code.
        const DWORD code = GetLastError();
        abandon();
        return fail(error, systemErrorText(code));
    }
    // Clearing the path keeps the destructor's abandon() from deleting the committed file, which
    // in place is still named by m_tempPath.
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
    // Drops the line break and spaces FormatMessage leaves at the end of its text.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    // Codes the system has no text for still get a sentence with their number.
    if (message.empty()) message = L"system error " + std::to_wstring(code);
    return narrow(message);
}

std::string narrow(const std::wstring& text) {
    // Empty input returns early, since a zero length from the size query would look like a
    // failure.
    if (text.empty()) return std::string();
    // The first call only measures the UTF-8 length; the second converts into a string of exactly
    // that size.
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], bytes, nullptr, nullptr);
    return out;
}

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    // The same two-call pattern in the other direction: count the UTF-16 characters, then convert.
    const int chars = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &out[0], chars);
    return out;
}

} // namespace zephhost
