// The program formats the file and state targets read with: the delay's 17 words, the smallest
// and the largest program.
#pragma once

#include "files/program_format.h"

namespace fuzz {

// A made-up interface id.
constexpr GUID kIid = {0x1F6C2A40, 0x7D31, 0x4E52, {0x9B, 0x0C, 0x35, 0x8E, 0x61, 0xD4, 0x27, 0xA9}};

const ProgramFormat kFormats[] = {
    {FourCharWord("ZDly"), 68, 18, kIid},
    {FourCharWord("ZDly"), 4, 1, kIid},
    {FourCharWord("ZCho"), kMaxProgramBytes, 40, kIid},
};

constexpr uint8_t kUntouched = 0xA5;

} // namespace fuzz
