#include "stay_warm.h"

#include <windows.h>

namespace zephhost {
namespace {

// Auto-reset, owned by the keeper: each run's signal restarts its wait.
constexpr const wchar_t* kTouchEvent = L"ZephHostKeeperTouch";

void sayReady(const wchar_t* readyPath, const char* line) {
    if (!readyPath || !*readyPath) return;
    HANDLE ready = CreateFileW(readyPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(ready, line, DWORD(lstrlenA(line)), &written, nullptr);
    CloseHandle(ready);
}

} // namespace

void touchKeeper() {
    HANDLE touch = OpenEventW(EVENT_MODIFY_STATE, FALSE, kTouchEvent);
    if (!touch) return;
    SetEvent(touch);
    CloseHandle(touch);
}

int runKeeper(double seconds, const wchar_t* readyPath) {
    HANDLE touch = CreateEventW(nullptr, FALSE, FALSE, kTouchEvent);
    if (!touch || GetLastError() == ERROR_ALREADY_EXISTS) { // another keeper runs
        // It may not hold the desktop yet; whichever keeper starts it, the desktop holds no file
        // of a run.
        const bool desktop = touch && GetDesktopWindow() != nullptr;
        sayReady(readyPath, desktop ? "another\n" : "none\n");
        if (touch) CloseHandle(touch);
        return desktop ? 0 : 1;
    }
    const bool desktop = GetDesktopWindow() != nullptr;
    sayReady(readyPath, desktop ? "held\n" : "none\n");
    const DWORD waitMs = DWORD(seconds * 1000.0);
    while (desktop) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &touch, FALSE, waitMs, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
        } else if (woke != WAIT_OBJECT_0) {
            break;
        }
    }
    CloseHandle(touch);
    return desktop ? 0 : 1;
}

} // namespace zephhost
