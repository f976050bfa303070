/*
 * Parses propview's command line into Options. Arguments are read left to right, each value option
 * consuming the next argument; the four options stored as given share one table of pointers to
 * Options members, while --clsid and --close-after are converted and checked. A later repeat of an
 * option overwrites the earlier value. After the loop, help skips every check, and otherwise
 * exactly one of the plug-in and the DLL must be named.
 */
#include "propview_options.h"

#include <objbase.h>

#include <cwchar>

#include "wav_file.h"

namespace propview {

const char* UsageText() {
    return "propview: opens a plug-in's property pages in the system's property frame.\n"
           "\n"
           "  propview --plugin NAME [--wav FILE] [--close-after MS]\n"
           "  propview --dll PATH [--clsid {GUID}] [--wav FILE] [--close-after MS]\n"
           "  propview (--plugin NAME | --dll PATH) --shot DIR\n"
           "\n"
           "  --plugin NAME     a registered DirectShow filter (e.g. ZephDelay)\n"
           "  --dll PATH        a plug-in DLL, loaded without registration; the pack's plug-ins are\n"
           "                    found by file name, others need --clsid\n"
           "  --wav FILE        plays FILE through File Source (Async.) -> WAVE Parser -> plug-in ->\n"
           "                    Null Renderer, from the start again at its end, while the pages are open\n"
           "  --shot DIR        writes each page as DIR\\page1.bmp, DIR\\page2.bmp ... and exits\n"
           "  --close-after MS  closes the frame after MS milliseconds\n";
}

namespace {

// The options whose value is kept as given.
struct TextOption {
    const wchar_t* name;
    // Pointer to the Options member that receives the value, applied as options->*field.
    std::wstring Options::*field;
};
const TextOption kTextOptions[] = {
    {L"--plugin", &Options::plugin},
    {L"--dll", &Options::dll},
    {L"--wav", &Options::wav},
    {L"--shot", &Options::shotDir},
};

const TextOption* textOption(const std::wstring& arg) {
    for (const TextOption& o : kTextOptions)
        if (arg == o.name) return &o;
    return nullptr;
}

} // namespace

bool ParseOptions(int argc, wchar_t** argv, Options* options, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        // Takes the next argument as the value and advances i past it, so the loop skips it; fails
        // when arg is the last one.
        auto value = [&](std::wstring* out) {
            if (i + 1 >= argc) {
                *error = zephhost::narrow(arg) + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::wstring text;
        if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
            options->help = true;
        } else if (const TextOption* option = textOption(arg)) {
            if (!value(&(options->*option->field))) return false;
        } else if (arg == L"--clsid") {
            if (!value(&text)) return false;
            if (FAILED(CLSIDFromString(text.c_str(), &options->clsid))) {
                *error = "--clsid takes a class id such as {E4EF47A0-E5D0-11D1-8D01-4B57415A0000}";
                return false;
            }
            options->clsidGiven = true;
        } else if (arg == L"--close-after") {
            if (!value(&text)) return false;
            wchar_t* end = nullptr;
            const unsigned long ms = wcstoul(text.c_str(), &end, 10);
            // A non-zero *end means text remains after the digits, so 300ms is refused; the empty
            // check refuses a missing number, which wcstoul would read as 0.
            if (!end || *end || text.empty()) {
                *error = "--close-after takes milliseconds";
                return false;
            }
            options->closeAfterMs = ms;
        } else {
            *error = "unknown argument " + zephhost::narrow(arg) + " (see --help)";
            return false;
        }
    }
    if (options->help) return true;
    // True when both are empty or both are given, e.g. --plugin ZephDelay --dll x.dll.
    if (options->plugin.empty() == options->dll.empty()) {
        *error = "name one plug-in: --plugin NAME or --dll PATH (see --help)";
        return false;
    }
    return true;
}

} // namespace propview
