/*
 * Starts a helper process with CreateProcessW and waits for its end, either blocking or while
 * dispatching the calling thread's window messages. If it outlives the limit, it is terminated and
 * marked timed out. waitForEnd measures elapsed time with GetTickCount, so the messages dispatched
 * do not extend the limit. regsvr32CommandLine builds the quoted Regsvr32 command line for a file
 * in a given folder.
 */
#include "process.h"

#include <vector>

#include "install_script.h"

namespace script {

namespace {

// Waits for `process`, at most `timeoutMs`; true when it ended.
bool waitForEnd(HANDLE process, DWORD timeoutMs, bool pumpMessages) {
    if (!pumpMessages) return WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    const DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction stays correct across a GetTickCount wrap-around.
        DWORD waited = GetTickCount() - start;
        // Once the limit has passed, a wait of 0 just polls.
        DWORD left = timeoutMs == INFINITE ? INFINITE : (waited >= timeoutMs ? 0 : timeoutMs - waited);
        DWORD result = MsgWaitForMultipleObjects(1, &process, FALSE, left, QS_ALLINPUT);
        if (result == WAIT_OBJECT_0) return true;
        // A timeout or failure still gets a zero-length check, so a process that ended right at
        // the limit counts as ended.
        if (result != WAIT_OBJECT_0 + 1) return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        MSG msg;
        // Every queued message is removed before waiting again, since the wait only wakes for
        // input that arrives after it starts.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Left for the message loop that owns it.
                PostQuitMessage(static_cast<int>(msg.wParam));
                // After a quit, the rest of the wait is done without dispatching.
                return WaitForSingleObject(process, timeoutMs == INFINITE ? INFINITE : left) == WAIT_OBJECT_0;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

} // namespace

ProcessResult runAndWait(const std::wstring& commandLine, DWORD timeoutMs, bool pumpMessages) {
    ProcessResult result;
    // CreateProcessW may write into its command line, so it gets a writable zero-terminated copy.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                        nullptr, &startup, &process)) {
        result.error = GetLastError();
        return result;
    }
    result.started = true;
    if (!waitForEnd(process.hProcess, timeoutMs, pumpMessages)) {
        result.timedOut = true;
        TerminateProcess(process.hProcess, ERROR_TIMEOUT);
        // Termination is asynchronous; waiting up to 5 seconds lets the process end before its
        // handles are closed.
        WaitForSingleObject(process.hProcess, 5000);
        result.exitCode = ERROR_TIMEOUT;
    } else if (!GetExitCodeProcess(process.hProcess, &result.exitCode)) {
        // 0xFFFFFFFF marks an exit code that could not be read.
        result.exitCode = 0xFFFFFFFFu;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

std::wstring regsvr32CommandLine(const std::wstring& folder, const std::wstring& switches,
                                 const std::wstring& file) {
    // E.g. folder "C:\Windows\System32", switches "/s /u", file "a.dll" gives
    // "C:\Windows\System32\Regsvr32.exe" /s /u "C:\Windows\System32\a.dll", both paths quoted.
    return L"\"" + folder + L"\\" + names::kRegsvr32File + L"\" " + switches + L" \"" + folder + L"\\" +
           file + L"\"";
}

} // namespace script
