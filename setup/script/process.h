// Starting a helper program (Regsvr32.exe) and waiting for it.
#pragma once

#include <windows.h>

#include <string>

namespace script {

struct ProcessResult {
    bool started = false;
    DWORD exitCode = 0;
    DWORD error = 0;       // GetLastError of the failed start
    bool timedOut = false; // still running at the limit: ended, exitCode meaningless
};

// Runs `commandLine` (normal priority, no new console, no inherited handles, default start-up
// information, the caller's current folder) and waits for its end, at most `timeoutMs`
// (INFINITE: no limit); a process still running then is ended. With `pumpMessages` the calling
// thread's window messages are dispatched while it waits, so that its windows stay responsive
// (the caller keeps its handlers from starting anything meanwhile).
ProcessResult runAndWait(const std::wstring& commandLine, DWORD timeoutMs = INFINITE,
                         bool pumpMessages = false);

// The Regsvr32 command line: "<folder>\Regsvr32.exe" <switches> "<folder>\<file>".
std::wstring regsvr32CommandLine(const std::wstring& folder, const std::wstring& switches,
                                 const std::wstring& file);

} // namespace script
