// How many threads this process has, for tests that check a component leaves none behind.
// Win32 only.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

namespace testkit {

// The threads of this process now, by a toolhelp snapshot; -1 when no snapshot can be taken.
inline int ThreadsOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(snapshot);
    return count;
}

} // namespace testkit
