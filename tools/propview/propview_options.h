// The command line of propview.
#pragma once

#include <windows.h>

#include <string>

namespace propview {

struct Options {
    std::wstring plugin; // --plugin NAME: a registered filter, created through the system
    std::wstring dll;    // --dll PATH: a plug-in DLL loaded straight from its file
    CLSID clsid{};       // --clsid {...}: the filter's class id in that DLL (default: by file name)
    bool clsidGiven = false;
    std::wstring wav;       // --wav FILE: stream it through the filter while the pages are open
    std::wstring shotDir;   // --shot DIR: write each page as DIR\page<N>.bmp instead of opening the frame
    DWORD closeAfterMs = 0; // --close-after MS: close the frame by itself (for scripts)
    bool help = false;
};

// False with a sentence in *error for a command line it cannot use.
bool ParseOptions(int argc, wchar_t** argv, Options* options, std::string* error);
const char* UsageText();

} // namespace propview
