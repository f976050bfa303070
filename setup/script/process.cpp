#include "process.h"

#include <vector>

#include "install_script.h"

namespace script {

ProcessResult runAndWait(const std::wstring& commandLine) {
    ProcessResult result;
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
    WaitForSingleObject(process.hProcess, INFINITE);
    if (!GetExitCodeProcess(process.hProcess, &result.exitCode)) result.exitCode = 0xFFFFFFFFu;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

std::wstring regsvr32CommandLine(const std::wstring& folder, const std::wstring& switches,
                                 const std::wstring& file) {
    return L"\"" + folder + L"\\" + names::kRegsvr32File + L"\" " + switches + L" \"" + folder + L"\\" +
           file + L"\"";
}

} // namespace script
