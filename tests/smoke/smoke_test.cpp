// The test runner itself: a 64-bit Windows program under Wine with the null graphics driver.
#include <windows.h>
#include <gtest/gtest.h>

TEST(Smoke, RunsAs64BitWindowsProgram) {
    EXPECT_EQ(sizeof(void*), 8u);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    EXPECT_TRUE(GetVersionExW(&info));
}

TEST(Smoke, CreatesWindowsHeadless) {
    HWND w = CreateWindowExW(0, L"STATIC", L"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(DestroyWindow(w));
}
