// The effect-program file reader: a refused file leaves the program as it was; an accepted one
// carries the program at its place, and what the writer makes of that program reads back the
// same and agrees with the file in every field the reader checked.
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "program_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const ProgramFormat& format : fuzz::kFormats) {
        const size_t p = format.programBytes;
        std::vector<uint8_t> program(p, fuzz::kUntouched);
        const ProgramFileError error = ParseProgramFile(format, data, size, program.data());
        if (error != ProgramFileError::None) {
            for (uint8_t b : program)
                FUZZ_CHECK(b == fuzz::kUntouched);
            continue;
        }
        FUZZ_CHECK(size >= ProgramFileBytesNeeded(format.programBytes));
        FUZZ_CHECK(memcmp(program.data(), data + kProgramOffset, p) == 0);

        std::vector<uint8_t> image(ProgramFileBytes(format.programBytes));
        SerializeProgramFile(format, program.data(), image.data());
        const size_t checked[][2] = {{offsetof(ProgramFileHeader, chunkMagic), 4},
                                     {offsetof(ProgramFileHeader, formatMagic), 4},
                                     {offsetof(ProgramFileHeader, pluginId), 4},
                                     {kProgramFileHeaderBytes, kChunkVersionBytes},
                                     {kProgramOffset, p}};
        for (const auto& field : checked)
            FUZZ_CHECK(memcmp(image.data() + field[0], data + field[0], field[1]) == 0);

        std::vector<uint8_t> again(p, fuzz::kUntouched);
        FUZZ_CHECK(ParseProgramFile(format, image.data(), image.size(), again.data()) ==
                   ProgramFileError::None);
        FUZZ_CHECK(again == program);
    }
    return 0;
}
