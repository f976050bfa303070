/*
 * Moves the persisted filter state between an IStream and the target. A load reads the 24-byte
 * header, checks it with CheckPersistHeader, and only then reads and applies the program. A save
 * copies slot A, serializes header and program, and writes them in one call. Both refuse a program
 * size of 0 or above kMaxProgramBytes before touching the stream, because the local buffers are
 * sized for that maximum.
 */
#include "files/persisted_state.h"

namespace {

// Reads exactly `bytes`; the stream's own failure as it is, fewer bytes as E_FAIL.
HRESULT readExactly(IStream* stream, uint8_t* buffer, ULONG bytes) {
    ULONG got = 0;
    const HRESULT hr = stream->Read(buffer, bytes, &got);
    if (FAILED(hr)) return hr;
    return got == bytes ? S_OK : E_FAIL;
}

} // namespace

HRESULT PersistIsDirty(ProgramTarget& target) {
    return target.isDirty() ? S_OK : S_FALSE;
}

HRESULT PersistLoad(const ProgramFormat& format, ProgramTarget& target, IStream* stream) {
    if (!stream) return E_POINTER;
    if (format.programBytes == 0 || format.programBytes > kMaxProgramBytes) return E_INVALIDARG;

    uint8_t header[kPersistHeaderBytes] = {};
    HRESULT hr = readExactly(stream, header, kPersistHeaderBytes);
    if (FAILED(hr)) return hr;
    // The header is judged before any program byte is read, so a state tagged for another plug-in
    // or version stops after 24 bytes with nothing applied.
    if (!CheckPersistHeader(format, header)) return E_FAIL;

    alignas(8) uint8_t program[kMaxProgramBytes] = {};
    hr = readExactly(stream, program, format.programBytes);
    if (FAILED(hr)) return hr;
    hr = target.applyProgram(program);
    if (FAILED(hr)) return hr;
    target.notifyEditors();
    return S_OK;
}

HRESULT PersistSave(const ProgramFormat& format, ProgramTarget& target, IStream* stream, BOOL clearDirty) {
    if (!stream) return E_POINTER;
    if (format.programBytes == 0 || format.programBytes > kMaxProgramBytes) return E_INVALIDARG;

    alignas(8) uint8_t program[kMaxProgramBytes] = {};
    target.copySlotA(program);
    // This buffer is sized for the largest program, but only
    // PersistedStateBytes(format.programBytes) of it is written, for example 24 + 256 = 280 bytes
    // for a 256-byte program.
    uint8_t image[PersistedStateBytes(kMaxProgramBytes)] = {};
    SerializePersistedState(format, program, image);
    const ULONG bytes = static_cast<ULONG>(PersistedStateBytes(format.programBytes));

    ULONG written = 0;
    const HRESULT hr = stream->Write(image, bytes, &written);
    if (FAILED(hr)) return hr;
    if (written != bytes) return STG_E_MEDIUMFULL;
    if (clearDirty) target.clearDirty();
    return S_OK;
}

HRESULT PersistGetSizeMax(const ProgramFormat& format, ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    size->QuadPart = PersistedStateBytes(format.programBytes);
    return S_OK;
}
