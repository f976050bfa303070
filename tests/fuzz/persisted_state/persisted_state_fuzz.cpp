// The persisted-state reader: the stream load's order (24 header bytes checked, then the
// program) accepts exactly what the whole-buffer reader accepts; a refused state leaves the
// program as it was; an accepted one is written back byte for byte.
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "program_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const ProgramFormat& format : fuzz::kFormats) {
        const size_t p = format.programBytes;
        std::vector<uint8_t> program(p, fuzz::kUntouched);
        const bool accepted = ParsePersistedState(format, data, size, program.data());
        const bool headerFirst = size >= kPersistHeaderBytes && CheckPersistHeader(format, data) &&
                                 size - kPersistHeaderBytes >= p;
        FUZZ_CHECK(accepted == headerFirst);
        if (!accepted) {
            for (uint8_t b : program)
                FUZZ_CHECK(b == fuzz::kUntouched);
            continue;
        }
        std::vector<uint8_t> image(PersistedStateBytes(format.programBytes));
        SerializePersistedState(format, program.data(), image.data());
        FUZZ_CHECK(memcmp(image.data(), data, image.size()) == 0);
    }
    return 0;
}
