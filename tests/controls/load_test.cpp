// Loading and unloading the control library in one process: every class registered again on each
// load without failure boxes, a failed registration reported through the message-box seam, and a
// keyboard hook still installed at unload removed with the library.
#include <gtest/gtest.h>

#include <windows.h>

#include "zeph_ctrl_seams.h"

namespace {

// Every class the library is expected to register. registeredClasses counts how many of these
// names a module owns, so the expected count of 14 is the whole table.
const wchar_t* const kClassNames[] = {
    L"zephctrl_FADER",     L"zephctrl_BUTTON",    L"zephctrl_BUTTONROW",  L"zephctrl_PLATE",
    L"zephctrl_LABEL",     L"zephctrl_PLOT",      L"zephctrl_GRAPHPLOT",  L"zephctrl_FREQPLOT",
    L"zephctrl_METER",     L"zephctrl_VUMETER",   L"zephctrl_REDUCMETER", L"zephctrl_LED",
    L"zephctrl_FADEREDIT", L"zephctrl_PLATEEDIT",
};

// Looks up the seam export by ordinal, with MAKEINTRESOURCEA passing the number where a name would
// go, and calls it. It returns null when the module has no such export, which is why each caller
// asserts the result before using it.
ZephCtrlSeams* seamsOf(HMODULE library) {
    auto proc = reinterpret_cast<ZephCtrlSeamsProc>(
        reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(kZephCtrlSeamsOrdinal))));
    return proc ? proc() : nullptr;
}

int registeredClasses(HMODULE library) {
    int n = 0;
    for (const wchar_t* name : kClassNames) {
        // The structure is zeroed and its size set on every pass because GetClassInfoExW needs
        // cbSize filled in before the call.
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        // Querying with the library's instance handle counts only the classes registered under
        // that module.
        if (GetClassInfoExW(library, name, &wc)) ++n;
    }
    return n;
}

class Loading : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any load in every test, so each load of the library sees the recording
        // setting. The tests then read the box count and texts from the seams.
        SetEnvironmentVariableW(L"ZEPH_CTRL_MESSAGEBOX", L"record");
        // If the DLL were already loaded, LoadLibraryW would only add a reference and FreeLibrary
        // would not unload it, so the unload checks would prove nothing.
        ASSERT_EQ(GetModuleHandleW(L"ZephCtrl.dll"), nullptr) << "this program loads the library itself";
    }
};

TEST_F(Loading, EveryLoadRegistersAllClassesWithoutFailureBoxes) {
    HMODULE previous = nullptr;
    // Three full load and unload cycles, each starting from an unloaded module, show that
    // registration succeeds again after the previous unload.
    for (int round = 0; round < 3; ++round) {
        HMODULE library = LoadLibraryW(L"ZephCtrl.dll");
        ASSERT_NE(library, nullptr) << "case round " << round;
        EXPECT_EQ(registeredClasses(library), 14) << "case round " << round;
        ZephCtrlSeams* seams = seamsOf(library);
        ASSERT_NE(seams, nullptr);
        EXPECT_EQ(seams->messageBoxCount, 0) << "case round " << round;
        EXPECT_EQ(seams->state->useCount, 0) << "case round " << round;
        // Only the handle value is kept, and after the unload it is used only as a query argument.
        previous = library;
        ASSERT_TRUE(FreeLibrary(library));
        EXPECT_EQ(GetModuleHandleW(L"ZephCtrl.dll"), nullptr) << "case round " << round;
        // Zero classes under the freed handle means the library removed its registrations at
        // unload, which is what lets the next round register them again.
        EXPECT_EQ(registeredClasses(previous), 0) << "case round " << round << ": unregistered at unload";
    }
}

TEST_F(Loading, FailedRegistrationIsReportedAndStartUpGoesOn) {
    // Another module already owns a global class of one of the library's names.
    WNDCLASSEXW squatter{};
    squatter.cbSize = sizeof(squatter);
    squatter.style = CS_GLOBALCLASS;
    squatter.lpfnWndProc = DefWindowProcW;
    squatter.hInstance = GetModuleHandleW(nullptr);
    squatter.lpszClassName = L"zephctrl_LED";
    // Registered under the test program's own instance before the load, so the library's
    // registration of this name fails.
    ASSERT_NE(RegisterClassExW(&squatter), 0);

    HMODULE library = LoadLibraryW(L"ZephCtrl.dll");
    ASSERT_NE(library, nullptr);
    ZephCtrlSeams* seams = seamsOf(library);
    ASSERT_NE(seams, nullptr);
    // Exactly one box, because only the one clashing name failed.
    EXPECT_EQ(seams->messageBoxCount, 1);
    EXPECT_STREQ(seams->lastMessageText, L"ZephInit");
    EXPECT_STREQ(seams->lastMessageCaption, L"RegisterFailed");
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // A class other than the clashing one is still present, so start-up did not stop at the
    // failure.
    EXPECT_TRUE(GetClassInfoExW(library, L"zephctrl_VUMETER", &wc)) << "the other classes are registered";
    ASSERT_TRUE(FreeLibrary(library));
    wc.cbSize = sizeof(wc);
    EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"zephctrl_LED", &wc))
        << "the other owner's class stays";
    // Removing the other owner's class lets the reload below register all 14 with no box at all.
    UnregisterClassW(L"zephctrl_LED", GetModuleHandleW(nullptr));

    library = LoadLibraryW(L"ZephCtrl.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(seamsOf(library)->messageBoxCount, 0);
    EXPECT_EQ(registeredClasses(library), 14);
    FreeLibrary(library);
}

TEST_F(Loading, HookStillInstalledAtUnloadIsRemoved) {
    HWND host = CreateWindowExW(0, L"STATIC", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    HMODULE library = LoadLibraryW(L"ZephCtrl.dll");
    ASSERT_NE(library, nullptr);
    using InitProc = void(WINAPI*)(BOOL, HWND);
    auto init =
        reinterpret_cast<InitProc>(reinterpret_cast<void*>(GetProcAddress(library, "ZephInitialize")));
    ASSERT_NE(init, nullptr);
    init(TRUE, host); // never balanced
    // The hook handle is copied out now because the seam data lives in the library and is gone
    // after FreeLibrary.
    const HHOOK hook = seamsOf(library)->state->keyboardHook;
    ASSERT_NE(hook, nullptr);
    ASSERT_TRUE(FreeLibrary(library));
    // UnhookWindowsHookEx fails on a handle that is no longer installed, so false here means the
    // unload removed it.
    EXPECT_FALSE(UnhookWindowsHookEx(hook)) << "the hook went with the library";

    // Keys keep working in the thread (a hook left behind would call into freed code).
    SetForegroundWindow(host);
    SetFocus(host);
    // A key-down and key-up pair for K, sent while the host window has focus.
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = 'K';
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    const DWORD start = GetTickCount();
    // Pumps this thread's messages for about 150 ms so the injected input is processed. Unsigned
    // subtraction keeps the elapsed time right across a tick-count wrap.
    while (GetTickCount() - start < 150) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        Sleep(5);
    }
    DestroyWindow(host);
}

} // namespace
