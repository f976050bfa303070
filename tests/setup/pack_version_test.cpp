// Every binary of the pack carries the pack's version, so that the setup's version rule replaces
// an older installation's files with a newer build's.
#include <gtest/gtest.h>

#include <vector>

#include "pack_binaries.h"
#include "test_support.h"
#include "zeph_version.h"

using namespace test_support;

TEST(PackVersion, EveryBinaryCarriesThePacksVersion) {
    const DWORD expectedHigh = (ZEPH_VERSION_MAJOR << 16) | ZEPH_VERSION_MINOR;
    const DWORD expectedLow = ZEPH_VERSION_BUILD;
    wchar_t text[48];
    swprintf(text, 48, L"%i.%02i.%i", ZEPH_VERSION_MAJOR, ZEPH_VERSION_MINOR, ZEPH_VERSION_BUILD);
    EXPECT_EQ(narrow(text), ZEPH_VERSION_TEXT) << "case the text the Info dialog shows";
    const std::wstring pack = binFolder() + L"\\..\\pack\\";
    TempFolder temp;
    for (const wchar_t* name : kPackBinaries) {
        // Read from a copy of another name: Wine answers a version query on any file named
        // Regsvr32.exe with its own program's version.
        const std::wstring path = temp / (std::wstring(L"copy of ") + name);
        ASSERT_TRUE(CopyFileW((pack + name).c_str(), path.c_str(), FALSE)) << "case " << narrow(name);
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
        ASSERT_NE(size, 0u) << "case " << narrow(name) << ": no version information";
        std::vector<BYTE> data(size);
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()) &&
                    VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed)
            << "case " << narrow(name);
        EXPECT_EQ(fixed->dwFileVersionMS, expectedHigh) << "case " << narrow(name);
        EXPECT_EQ(fixed->dwFileVersionLS, expectedLow) << "case " << narrow(name);
        EXPECT_EQ(fixed->dwProductVersionMS, expectedHigh) << "case " << narrow(name);
        EXPECT_EQ(fixed->dwProductVersionLS, expectedLow) << "case " << narrow(name);
    }
}
