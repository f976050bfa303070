// The host's check of effect-program files before a plug-in sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "plugin_catalog.h"

using namespace zephhost;

namespace {

// Builds an effect-program file in memory: a 64-byte header with the chunk magic at offset 0, the
// format id at 8, the plug-in id at 16 and the chunk version at 60 (host byte order), then the
// program, then 24 zero bytes.
std::vector<uint8_t> programFile(const char* id, uint32_t chunkVersion, uint32_t programBytes) {
    // e.g. 68 program bytes give 64 + 68 + 24 = 156 bytes.
    std::vector<uint8_t> b(64 + programBytes + 24, 0);
    std::memcpy(&b[0], "CcnK", 4);
    std::memcpy(&b[8], "FPCh", 4);
    b[15] = 1;
    std::memcpy(&b[16], id, 4);
    std::memcpy(&b[60], &chunkVersion, 4);
    // Program bytes count up from 1, so the first and last show where the parser cut: for 68
    // bytes, 1 and 68.
    for (uint32_t i = 0; i < programBytes; ++i)
        b[64 + i] = uint8_t(i + 1);
    return b;
}

} // namespace

TEST(ProgramFile, AcceptsTheLayoutAndRefusesWhatThePlugInsRefuse) {
    ProgramFile file;
    std::string error;
    std::vector<uint8_t> good = programFile("ZDly", 1, 68);
    ASSERT_TRUE(parseProgramFile(good.data(), good.size(), 68, "ZDly", &file, &error)) << error;
    EXPECT_STREQ(file.pluginId, "ZDly");
    // The 24 trailing bytes are not part of the program: exactly the 68 asked for come back,
    // starting at offset 64.
    ASSERT_EQ(file.program.size(), 68u);
    EXPECT_EQ(file.program[0], 1);
    EXPECT_EQ(file.program[67], 68);
    // Unknown plug-in: the id is not checked.
    EXPECT_TRUE(parseProgramFile(good.data(), good.size(), 68, nullptr, &file, &error)) << error;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected;
    };
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';
    std::vector<uint8_t> badFormat = good;
    // Changing the format id at offset 8 makes the file the bank case below.
    std::memcpy(&badFormat[8], "FxCk", 4);
    // 100 bytes hold the 64-byte header and only 36 of the 68 program bytes.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 100);
    // The 40-byte case stops inside the header, so it is refused as not an effect-program file
    // rather than as short.
    const Case cases[] = {
        {"chorus file", programFile("ZChr", 1, 68), "belongs to another plug-in"},
        {"chunk version 2", programFile("ZDly", 2, 68), "chunk version 2"},
        {"bad chunk magic", badMagic, "not an effect-program file"},
        {"bank file", badFormat, "not an effect-program file"},
        {"truncated", truncated, "ends before its program"},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 40), "not an effect-program file"},
    };
    for (const Case& c : cases) {
        // Every case is parsed as the 68-byte program of ZDly; the error only has to contain the
        // expected phrase.
        EXPECT_FALSE(parseProgramFile(c.bytes.data(), c.bytes.size(), 68, "ZDly", &file, &error))
            << "case " << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "case " << c.name << ": " << error;
    }
}
