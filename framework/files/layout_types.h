// The platform types the byte layouts carry, and nothing else, so that the layouts compile and
// are tested natively as well. Under Windows they are the platform's own; elsewhere our own
// declarations with the same layout. The asserts pin that layout in both builds.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
// A class or interface id: 16 bytes, the first three fields in the machine's byte order.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
#endif

static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");
static_assert(sizeof(GUID::Data1) == 4 && offsetof(GUID, Data2) == 4 && offsetof(GUID, Data3) == 6 &&
                  offsetof(GUID, Data4) == 8,
              "GUID layout");
