// Byte layouts of a program outside the process: the effect-program file (.fxp, a chunk-carrying
// effect-program record with a big-endian header) and the persisted filter state (little-endian
// header, then the raw program). Written and parsed only here, from and into byte buffers; the
// file and stream operations on top (program_file.h, persisted_state.h) move these buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/layout_types.h"

struct PluginDescriptor;

// What identifies one plug-in's programs.
struct ProgramFormat {
    uint32_t pluginId;      // four-character plug-in id as a big-endian word ('ZDly' = 0x5A446C79)
    uint32_t programBytes;  // P: bytes of one EffectProgram (4 x program words)
    uint32_t fxpParamCount; // parameter count written into effect-program files
    GUID paramsIid;         // IID_IEffectParams of the plug-in, the persisted state's tag
};

ProgramFormat ProgramFormatOf(const PluginDescriptor& plugin);
// Four characters as the big-endian word the file carries ("ZDly" -> 0x5A446C79).
constexpr uint32_t FourCharWord(const char (&id)[5]) {
    return uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 | uint32_t(uint8_t(id[2])) << 8 |
           uint32_t(uint8_t(id[3]));
}

// Largest program any plug-in has room for; formats above it are refused with E_INVALIDARG.
constexpr uint32_t kMaxProgramBytes = 1024;

// ---- effect-program file --------------------------------------------------------------------
// Header as laid out in the file: every numeric field is a big-endian word; the name is
// characters and is never swapped. In memory the numeric fields hold host-order values.
struct ProgramFileHeader {
    uint32_t chunkMagic;    // "CcnK"
    uint32_t byteSize;      // written 0, not checked
    uint32_t formatMagic;   // "FPCh" (program with an opaque chunk)
    uint32_t formatVersion; // written 1, not checked
    uint32_t pluginId;      // must match the plug-in's id
    uint32_t pluginVersion; // written 1, not checked
    uint32_t paramCount;    // written fxpParamCount, not checked
    char programName[28];   // "DirectX export", zero-padded
    uint32_t chunkSize;     // P + 28, not checked
};
static_assert(sizeof(ProgramFileHeader) == 60, "effect-program file header is 60 bytes");
static_assert(offsetof(ProgramFileHeader, byteSize) == 4, "layout");
static_assert(offsetof(ProgramFileHeader, formatMagic) == 8, "layout");
static_assert(offsetof(ProgramFileHeader, formatVersion) == 12, "layout");
static_assert(offsetof(ProgramFileHeader, pluginId) == 16, "layout");
static_assert(offsetof(ProgramFileHeader, pluginVersion) == 20, "layout");
static_assert(offsetof(ProgramFileHeader, paramCount) == 24, "layout");
static_assert(offsetof(ProgramFileHeader, programName) == 28, "layout");
static_assert(offsetof(ProgramFileHeader, chunkSize) == 56, "layout");

constexpr uint32_t kChunkMagic = FourCharWord("CcnK");
constexpr uint32_t kProgramChunkMagic = FourCharWord("FPCh");
constexpr uint32_t kChunkVersion = 1; // little-endian word at offset 60
constexpr size_t kProgramFileHeaderBytes = 60;
constexpr size_t kChunkVersionBytes = 4;
constexpr size_t kNameTrailerBytes = 24; // first 24 bytes of the name after the program
constexpr size_t kProgramOffset = kProgramFileHeaderBytes + kChunkVersionBytes; // 64
extern const char kExportProgramName[28]; // "DirectX export", zero-padded

// Bytes a saved file has: header, chunk version, program, name trailer (P + 88).
constexpr size_t ProgramFileBytes(uint32_t programBytes) {
    return kProgramOffset + programBytes + kNameTrailerBytes;
}
// Bytes a load needs: everything up to the end of the program (P + 64); more is ignored.
constexpr size_t ProgramFileBytesNeeded(uint32_t programBytes) {
    return kProgramOffset + programBytes;
}

enum class ProgramFileError {
    None,
    NotAProgram,  // magics wrong, or the file ends before the program does
    OtherPlugin,  // plug-in id is another plug-in's
    WrongVersion, // chunk format version is not 1
};

// Writes the file image of `program` (format.programBytes bytes) into `out`, which has room for
// ProgramFileBytes(format.programBytes).
void SerializeProgramFile(const ProgramFormat& format, const void* program, uint8_t* out);

// Checks the `size` bytes at `data` in the order a reader meets the fields (header, magics,
// plug-in id, chunk version, program) and on success copies the program into `program`
// (format.programBytes bytes). On failure `program` is not written.
ProgramFileError ParseProgramFile(const ProgramFormat& format, const uint8_t* data, size_t size,
                                  void* program);

// ---- persisted filter state -----------------------------------------------------------------
// All little-endian (the platform's order), GUID in memory order.
struct PersistHeader {
    uint32_t totalSize; // 24 + P
    GUID iid;           // IID_IEffectParams of the plug-in
    uint32_t version;   // 1
};
static_assert(sizeof(PersistHeader) == 24, "persisted-state header is 24 bytes");
static_assert(offsetof(PersistHeader, iid) == 4, "layout");
static_assert(offsetof(PersistHeader, version) == 20, "layout");

constexpr size_t kPersistHeaderBytes = sizeof(PersistHeader);
constexpr uint32_t kPersistVersion = 1;
constexpr size_t PersistedStateBytes(uint32_t programBytes) {
    return kPersistHeaderBytes + programBytes;
}

// Writes header and program into `out` (room for PersistedStateBytes(format.programBytes)).
void SerializePersistedState(const ProgramFormat& format, const void* program, uint8_t* out);
// True when the 24 header bytes at `header` carry this plug-in's size, interface id and version.
bool CheckPersistHeader(const ProgramFormat& format, const uint8_t* header);
// Header check plus size check; copies the program into `program` on success only.
bool ParsePersistedState(const ProgramFormat& format, const uint8_t* data, size_t size, void* program);
