// Starting a helper program (Regsvr32.exe) and waiting for it.
#pragma once

#include <windows.h>

#include <string>

namespace script {

struct ProcessResult {
    bool started = false;
    DWORD exitCode = 0;
    DWORD error = 0; // GetLastError of the failed start
};

// Runs `commandLine` (normal priority, no new console, no inherited handles, default start-up
// information, the caller's current folder) and waits for its end without a time-out.
ProcessResult runAndWait(const std::wstring& commandLine);

// The Regsvr32 command line: "<folder>\Regsvr32.exe" <switches> "<folder>\<file>".
std::wstring regsvr32CommandLine(const std::wstring& folder, const std::wstring& switches,
                                 const std::wstring& file);

} // namespace script
