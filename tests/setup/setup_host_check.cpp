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

namespace {

// Filter class ids of the pack's plug-ins, by plug-in name.
struct KnownPlugin {
    const wchar_t* name;
    const wchar_t* filterClsid;
};
const KnownPlugin kPlugins[] = {
    {L"ZephFilter", L"{7EFC6AA0-E5E8-11D1-8D01-4B57415A0000}"},
    {L"ZephDelay", L"{E4EF47A0-E5D0-11D1-8D01-4B57415A0000}"},
    {L"ZephMultiTap", L"{037A1D00-292C-11D2-8D01-4B57415A0000}"},
    {L"ZephParamEQ", L"{79F18D40-E5E5-11D1-8D01-4B57415A0000}"},
    {L"ZephCompressor", L"{03B3E600-20FA-11D2-8D01-4B57415A0000}"},
    {L"ZephPhaser", L"{3505F7A0-2313-11D2-8D01-4B57415A0000}"},
    {L"ZephReverb", L"{212B9C40-E5E6-11D1-8D01-4B57415A0000}"},
    {L"AmbrotVocoder", L"{3E8321C0-3305-11D2-8D01-4B57415A0000}"},
    {L"AmbrotFlanger", L"{0E255A00-9C3E-11D2-8D01-4B57415A0000}"},
    {L"ZephChorus", L"{99B98040-E515-11D1-8D01-4B57415A0000}"},
    {L"ZephFlanger", L"{DD399E20-E5E4-11D1-8D01-4B57415A0000}"},
    {L"ZephGate", L"{16CB1200-1F69-11D2-8D01-4B57415A0000}"},
    {L"ZephStereo", L"{A1A927E0-FD9F-11D1-8D01-4B57415A0000}"},
    {L"PyrelDistortion", L"{32011A80-C8B3-11D2-8D01-4B57415A0000}"},
};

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
        const KnownPlugin* known = nullptr;
        for (const auto& plugin : kPlugins)
            if (!lstrcmpiW(plugin.name, name.c_str())) known = &plugin;
        if (!known) {
            print(L"FAIL " + file + L": not a plug-in of the pack");
            ++failures;
            continue;
        }
        CLSID clsid{};
        CLSIDFromString(known->filterClsid, &clsid);
        // The registered server must be the installed file.
        std::wstring key = std::wstring(L"CLSID\\") + known->filterClsid + L"\\InprocServer32";
        wchar_t server[MAX_PATH] = {};
        DWORD size = sizeof(server);
        RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, server, &size);
        std::wstring expected = folder + L"\\" + file;
        IBaseFilter* filter = nullptr;
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                      reinterpret_cast<void**>(&filter));
        bool served = lstrcmpiW(server, expected.c_str()) == 0;
        if (SUCCEEDED(hr) && filter && served) {
            print(L"ok " + name + L" " + known->filterClsid + L" from " + server);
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
