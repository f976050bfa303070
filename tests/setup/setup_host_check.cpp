// A host's view of an installed pack: every plug-in listed for registration in the setup script
// is created through COM by its filter class id and must be served from the program folder.
//
//   setup_host_check <program folder> <Setup.ini> [--hold EVENT]
//   setup_host_check --release EVENT
// Prints one line per plug-in; exit code 0 when all were created, 1 otherwise, and 0 with
// "no plug-ins" when the script lists none. With --hold it keeps the filters (and so their
// DLLs) until another run with --release sets the named event; it prints "holding" once all
// are created.
#include <windows.h>
#include <strmif.h>

#include <cstdio>
#include <string>
#include <vector>

#include "known_plugins.h"

namespace {

// The registry form of a class id, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::wstring clsidText(const GUID& clsid) {
    wchar_t text[40] = {};
    StringFromGUID2(clsid, text, 40);
    return text;
}

void print(const std::wstring& text) {
    std::printf("%ls\n", text.c_str());
    std::fflush(stdout);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"--release") {
        HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
        bool set = event && SetEvent(event);
        if (event) CloseHandle(event);
        print(set ? L"released" : L"no holder");
        return set ? 0 : 1;
    }
    HANDLE hold = nullptr;
    if (argc == 5 && std::wstring(argv[3]) == L"--hold") {
        hold = CreateEventW(nullptr, TRUE, FALSE, argv[4]);
    } else if (argc != 3) {
        print(L"usage: setup_host_check <program folder> <Setup.ini> [--hold EVENT] | --release EVENT");
        return 2;
    }
    std::wstring folder = argv[1];
    std::vector<wchar_t> section(65536);
    DWORD length =
        GetPrivateProfileSectionW(L"Register", section.data(), static_cast<DWORD>(section.size()), argv[2]);
    std::vector<std::wstring> files;
    for (const wchar_t* p = section.data(); p < section.data() + length && *p; p += wcslen(p) + 1) {
        std::wstring line = p;
        files.push_back(line.substr(0, line.find(L'=')));
    }
    if (files.empty()) {
        print(L"no plug-ins");
        return 0;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int failures = 0;
    std::vector<IBaseFilter*> held;
    for (const auto& file : files) {
        std::wstring name = file.substr(0, file.rfind(L'.'));
        const PluginDescriptor* known = zephhost::findKnownPlugin(name);
        if (!known) {
            print(L"FAIL " + file + L": not a plug-in of the pack");
            ++failures;
            continue;
        }
        const CLSID clsid = known->filterClsid;
        const std::wstring clsidString = clsidText(clsid);
        // The registered server must be the installed file.
        std::wstring key = L"CLSID\\" + clsidString + L"\\InprocServer32";
        wchar_t server[MAX_PATH] = {};
        DWORD size = sizeof(server);
        RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, server, &size);
        std::wstring expected = folder + L"\\" + file;
        IBaseFilter* filter = nullptr;
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                      reinterpret_cast<void**>(&filter));
        bool served = lstrcmpiW(server, expected.c_str()) == 0;
        if (SUCCEEDED(hr) && filter && served) {
            print(L"ok " + name + L" " + clsidString + L" from " + server);
        } else {
            wchar_t code[16];
            wsprintfW(code, L"0x%08lX", static_cast<unsigned long>(hr));
            print(L"FAIL " + name + L": CoCreateInstance " + code + L", server \"" + server +
                  L"\", expected \"" + expected + L"\"");
            ++failures;
        }
        if (filter && hold)
            held.push_back(filter);
        else if (filter)
            filter->Release();
    }
    if (hold) {
        print(L"holding");
        WaitForSingleObject(hold, INFINITE);
        for (auto* filter : held)
            filter->Release();
        CloseHandle(hold);
    }
    CoUninitialize();
    return failures ? 1 : 0;
}
