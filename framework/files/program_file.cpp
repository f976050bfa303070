/*
 * Opens and saves effect-program files with Win32 file calls and leaves the byte layout to
 * ParseProgramFile and SerializeProgramFile. A load opens a disk file, reads at most the bytes the
 * program needs, closes the file, and only then parses and applies. A save serializes the current
 * slot before the file is created. Each failure shows one message box through reportFileError
 * before returning.
 */
#include "files/program_file.h"

#include <cstring>

#include "params/message_box.h"

const wchar_t kFileErrorCaption[] = L"Dateifehler";
const wchar_t kCannotOpenText[] = L"Konnte Datei nicht \u00f6ffnen";
const wchar_t kCannotCreateText[] = L"Konnte Datei nicht anlegen";
const wchar_t kNotAProgramText[] = L"Datei ist kein g\u00fcltiges Effekt-Program !";
const wchar_t kOtherPluginText[] = L"Effekt-Program geh\u00f6rt zu einem anderen Plug-In !";
const wchar_t kWrongVersionText[] = L"Effekt-Program hat falsche Version !";

namespace {

void reportFileError(const wchar_t* text) {
    ShowMessageBox(nullptr, text, kFileErrorCaption, MB_OK | MB_ICONERROR);
}

// Opens an existing file for reading while others may still read it. Only disk files: a device or
// pipe name typed into the file dialog could block a read forever.
HANDLE openForReading(const char* path) {
    // Shared read access lets other readers keep the file open. The file type is tested after
    // opening because only GetFileType shows what the name refers to.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// Reads up to `capacity` bytes; returns how many arrived before the end of the file or an error.
size_t readUpTo(HANDLE file, uint8_t* buffer, size_t capacity) {
    size_t got = 0;
    while (got < capacity) {
        DWORD n = 0;
        // A zero-byte read marks the end of the file; without this test the loop would never end
        // on a short file.
        if (!ReadFile(file, buffer + got, static_cast<DWORD>(capacity - got), &n, nullptr) || n == 0) break;
        got += n;
    }
    return got;
}

} // namespace

HRESULT LoadProgramFile(const ProgramFormat& format, ProgramTarget& target, const char* path) {
    if (!path) return E_POINTER;
    if (format.programBytes == 0 || format.programBytes > kMaxProgramBytes) return E_INVALIDARG;

    HANDLE file = openForReading(path);
    if (file == INVALID_HANDLE_VALUE) {
        reportFileError(kCannotOpenText);
        return E_ACCESSDENIED;
    }
    uint8_t image[ProgramFileBytesNeeded(kMaxProgramBytes)] = {};
    // Only P + 64 bytes are asked for, so the name trailer and anything after it are never read. A
    // shorter file leaves got below that, for ParseProgramFile to judge.
    const size_t got = readUpTo(file, image, ProgramFileBytesNeeded(format.programBytes));
    CloseHandle(file);

    alignas(8) uint8_t program[kMaxProgramBytes] = {};
    // Every error value returns before applyProgram; only None reaches it.
    switch (ParseProgramFile(format, image, got, program)) {
    case ProgramFileError::None:
        break;
    case ProgramFileError::NotAProgram:
        reportFileError(kNotAProgramText);
        return E_FAIL;
    case ProgramFileError::OtherPlugin:
        reportFileError(kOtherPluginText);
        return E_FAIL;
    case ProgramFileError::WrongVersion:
        reportFileError(kWrongVersionText);
        return E_FAIL;
    }
    const HRESULT hr = target.applyProgram(program);
    if (FAILED(hr)) return hr;
    target.notifyEditors();
    return S_OK;
}

HRESULT SaveProgramFile(const ProgramFormat& format, ProgramTarget& target, const char* path) {
    if (!path) return E_POINTER;
    if (format.programBytes == 0 || format.programBytes > kMaxProgramBytes) return E_INVALIDARG;

    alignas(8) uint8_t program[kMaxProgramBytes] = {};
    target.copyCurrentProgram(program);
    uint8_t image[ProgramFileBytes(kMaxProgramBytes)] = {};
    SerializeProgramFile(format, program, image);
    const DWORD bytes = static_cast<DWORD>(ProgramFileBytes(format.programBytes));

    // Nothing is shared while writing, and CREATE_ALWAYS truncates an existing file before
    // anything is written.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reportFileError(kCannotCreateText);
        return E_ACCESSDENIED;
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        // A device name: nothing of ours to remove.
        CloseHandle(file);
        reportFileError(kCannotCreateText);
        return E_ACCESSDENIED;
    }
    DWORD written = 0;
    const bool wrote = WriteFile(file, image, bytes, &written, nullptr) && written == bytes;
    const bool closed = CloseHandle(file) != 0;
    // A failed close counts like a failed write. Either way the file at path is deleted, so no
    // partial program stays behind.
    if (!wrote || !closed) {
        DeleteFileA(path);
        reportFileError(kCannotCreateText);
        return E_FAIL;
    }
    return S_OK;
}
