/*
 * Writes and reads both byte layouts through explicit byte-order helpers, so the result depends
 * neither on host order nor on struct padding. The .fxp header goes big-endian field by field at
 * offsetof positions. The chunk version and the persisted-state header go little-endian. Program
 * bytes are copied raw in both layouts.
 */
#include "files/program_format.h"

#include <cstring>

// The initializer zero-fills the rest of the 28 bytes. The header copies all 28, and the trailer
// copies only the first 24.
const char kExportProgramName[28] = "DirectX export";

namespace {

void putBe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

uint32_t getBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void putLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t getLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Header field offsets come from the struct, whose static_asserts pin them, rather than from
// repeated numbers.
#define HEADER_AT(field) offsetof(ProgramFileHeader, field)

} // namespace

void SerializeProgramFile(const ProgramFormat& format, const void* program, uint8_t* out) {
    const uint32_t p = format.programBytes;
    putBe32(out + HEADER_AT(chunkMagic), kChunkMagic);
    putBe32(out + HEADER_AT(byteSize), 0);
    putBe32(out + HEADER_AT(formatMagic), kProgramChunkMagic);
    putBe32(out + HEADER_AT(formatVersion), 1);
    putBe32(out + HEADER_AT(pluginId), format.pluginId);
    putBe32(out + HEADER_AT(pluginVersion), 1);
    putBe32(out + HEADER_AT(paramCount), format.fxpParamCount);
    memcpy(out + HEADER_AT(programName), kExportProgramName, sizeof kExportProgramName);
    // The chunk size is the program plus the 4-byte chunk version and the 24-byte name trailer, so
    // a 256-byte program gives 284.
    putBe32(out + HEADER_AT(chunkSize), p + 28);
    putLe32(out + kProgramFileHeaderBytes, kChunkVersion);
    memcpy(out + kProgramOffset, program, p);
    memcpy(out + kProgramOffset + p, kExportProgramName, kNameTrailerBytes);
}

ProgramFileError ParseProgramFile(const ProgramFormat& format, const uint8_t* data, size_t size,
                                  void* program) {
    if (!data || size < kProgramFileHeaderBytes) return ProgramFileError::NotAProgram;
    if (getBe32(data + HEADER_AT(chunkMagic)) != kChunkMagic ||
        getBe32(data + HEADER_AT(formatMagic)) != kProgramChunkMagic)
        return ProgramFileError::NotAProgram;
    if (getBe32(data + HEADER_AT(pluginId)) != format.pluginId) return ProgramFileError::OtherPlugin;
    // The chunk version at offset 60 is needed only once the id matches. So a 62-byte file from
    // another plug-in reports OtherPlugin, not NotAProgram.
    if (size < kProgramOffset) return ProgramFileError::NotAProgram;
    if (getLe32(data + kProgramFileHeaderBytes) != kChunkVersion) return ProgramFileError::WrongVersion;
    // The trailer is not required: for a 256-byte program, 320 bytes suffice, though a saved file
    // has 344.
    if (size < ProgramFileBytesNeeded(format.programBytes)) return ProgramFileError::NotAProgram;
    memcpy(program, data + kProgramOffset, format.programBytes);
    return ProgramFileError::None;
}

void SerializePersistedState(const ProgramFormat& format, const void* program, uint8_t* out) {
    putLe32(out + offsetof(PersistHeader, totalSize),
            static_cast<uint32_t>(PersistedStateBytes(format.programBytes)));
    memcpy(out + offsetof(PersistHeader, iid), &format.paramsIid, sizeof(GUID));
    putLe32(out + offsetof(PersistHeader, version), kPersistVersion);
    memcpy(out + kPersistHeaderBytes, program, format.programBytes);
}

bool CheckPersistHeader(const ProgramFormat& format, const uint8_t* header) {
    // The stored total must equal 24 + P exactly, so a state saved with a different program size
    // is refused.
    return getLe32(header + offsetof(PersistHeader, totalSize)) == PersistedStateBytes(format.programBytes) &&
           memcmp(header + offsetof(PersistHeader, iid), &format.paramsIid, sizeof(GUID)) == 0 &&
           getLe32(header + offsetof(PersistHeader, version)) == kPersistVersion;
}

bool ParsePersistedState(const ProgramFormat& format, const uint8_t* data, size_t size, void* program) {
    if (!data || size < PersistedStateBytes(format.programBytes) || !CheckPersistHeader(format, data))
        return false;
    memcpy(program, data + kPersistHeaderBytes, format.programBytes);
    return true;
}
