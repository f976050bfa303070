// Regsvr32.exe of the pack: registers or unregisters one COM server DLL by calling its
// DllRegisterServer or DllUnregisterServer.
//
//   Regsvr32.exe [/u] [/s] <dll>
//     /u  unregister;  /s  no message box
// Exit codes: 0 success, 1 bad arguments, 2 COM could not be initialised, 3 the DLL could not
// be loaded, 4 it lacks the entry point, 5 the entry point returned a failure.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>

namespace {

enum ExitCode : int {
    kSuccess = 0,
    kBadArguments = 1,
    kComFailed = 2,
    kLoadFailed = 3,
    kEntryMissing = 4,
    kCallFailed = 5,
};

void report(bool silent, const std::wstring& text, bool error) {
    if (!silent)
        MessageBoxW(nullptr, text.c_str(), L"Regsvr32", (error ? MB_ICONERROR : MB_ICONINFORMATION) | MB_OK);
}

std::wstring hex(unsigned long value) {
    wchar_t buffer[16];
    wsprintfW(buffer, L"0x%08lX", value);
    return buffer;
}

int run(int argc, wchar_t** argv) {
    bool unregister = false, silent = false;
    std::wstring dll;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        if ((arg.size() == 2) && (arg[0] == L'/' || arg[0] == L'-')) {
            wchar_t option = static_cast<wchar_t>(towlower(arg[1]));
            if (option == L'u') {
                unregister = true;
                continue;
            }
            if (option == L's') {
                silent = true;
                continue;
            }
        }
        if (!dll.empty() || arg.empty() || arg[0] == L'/') {
            report(silent, L"Usage: Regsvr32 [/u] [/s] dllname", true);
            return kBadArguments;
        }
        dll = arg;
    }
    if (dll.empty()) {
        report(silent, L"Usage: Regsvr32 [/u] [/s] dllname", true);
        return kBadArguments;
    }
    // An absolute path lets the DLL's own folder be searched for the DLLs it imports.
    wchar_t full[MAX_PATH];
    DWORD length = GetFullPathNameW(dll.c_str(), MAX_PATH, full, nullptr);
    if (length > 0 && length < MAX_PATH) dll = full;

    if (FAILED(OleInitialize(nullptr))) {
        report(silent, L"COM could not be initialised.", true);
        return kComFailed;
    }
    int code = kSuccess;
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    SetErrorMode(oldMode);
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    std::wstring wideEntry = unregister ? L"DllUnregisterServer" : L"DllRegisterServer";
    if (!module) {
        DWORD error = GetLastError();
        report(silent, L"LoadLibrary(\"" + dll + L"\") failed, error " + hex(error) + L".", true);
        code = kLoadFailed;
    } else {
        using Entry = HRESULT(STDAPICALLTYPE*)();
        auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, entryName)));
        if (!entry) {
            report(silent, dll + L" was loaded, but the " + wideEntry + L" entry point was not found.", true);
            code = kEntryMissing;
        } else {
            HRESULT hr = entry();
            if (FAILED(hr)) {
                report(silent,
                       wideEntry + L" in " + dll + L" failed, return code " +
                           hex(static_cast<unsigned long>(hr)) + L".",
                       true);
                code = kCallFailed;
            } else {
                report(silent, wideEntry + L" in " + dll + L" succeeded.", false);
            }
        }
        FreeLibrary(module);
    }
    OleUninitialize();
    return code;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return kBadArguments;
    int code = run(argc, argv);
    LocalFree(argv);
    return code;
}
