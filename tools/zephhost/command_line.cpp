#include "command_line.h"

#include <cwchar>
#include <vector>

#include "wav_file.h"

namespace zephhost {
namespace {

bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

} // namespace

const char* const kWavOnlyText =
    "the host writes WAV files only (in the input's sample format); give the output a name ending in .wav";

bool hasWavExtension(const std::wstring& name) {
    if (name.size() < 4) return false;
    const std::wstring ext = name.substr(name.size() - 4);
    return ext[0] == L'.' && (ext[1] | 0x20) == L'w' && (ext[2] | 0x20) == L'a' && (ext[3] | 0x20) == L'v';
}

bool parseProgramIndex(const std::wstring& text, int* index) {
    if (text.empty() || text.size() > 6) return false;
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + (c - L'0');
    }
    *index = value;
    return true;
}

bool parseCommandLine(int argc, const wchar_t* const* argv, HostOptions* options, std::string* error) {
    HostOptions result;
    std::vector<std::wstring> positional;
    bool optionsEnded = false;
    bool listGiven = false;
    std::wstring pluginOption;
    std::wstring programOption;
    bool programOptionGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != L'-' || arg == L"-") {
            positional.push_back(arg);
            continue;
        }
        auto value = [&](std::wstring* dest) {
            if (i + 1 >= argc) return fail(error, "option " + narrow(arg) + " needs a value");
            *dest = argv[++i];
            return true;
        };
        if (arg == L"--") {
            optionsEnded = true;
        } else if (arg == L"-h" || arg == L"--help") {
            result.action = HostAction::Help;
        } else if (arg == L"-l" || arg == L"--list") {
            listGiven = true;
        } else if (arg == L"-q" || arg == L"--quiet") {
            result.quiet = true;
        } else if (arg == L"--stream-time") {
            result.streamTime = true;
        } else if (arg == L"--in-place") {
            result.inPlace = true;
        } else if (arg == L"-p" || arg == L"--plugin") {
            if (!value(&pluginOption)) return false;
        } else if (arg == L"-P" || arg == L"--program") {
            if (!value(&programOption)) return false;
            programOptionGiven = true;
        } else if (arg == L"-f" || arg == L"--fxp") {
            if (!value(&result.fxpPath)) return false;
        } else if (arg == L"--shown-input") {
            if (!value(&result.inputShown)) return false;
        } else if (arg == L"--shown-output") {
            if (!value(&result.outputShown)) return false;
        } else if (arg == L"--shown-fxp") {
            if (!value(&result.fxpShown)) return false;
        } else if (arg == L"--make-demo") {
            if (!value(&result.demoPath)) return false;
        } else if (arg == L"--seconds") {
            std::wstring text;
            if (!value(&text)) return false;
            wchar_t* end = nullptr;
            const double seconds = std::wcstod(text.c_str(), &end);
            if (end == text.c_str() || *end != L'\0' || !(seconds > 0.0 && seconds <= 3600.0))
                return fail(error, "--seconds needs a number of seconds between 0 and 3600");
            result.demoSeconds = seconds;
        } else if (arg == L"--source") {
            std::wstring text;
            if (!value(&text)) return false;
            if (text == L"auto")
                result.source = SourceChoice::Auto;
            else if (text == L"parser")
                result.source = SourceChoice::Parser;
            else if (text == L"own")
                result.source = SourceChoice::Own;
            else
                return fail(error, "--source takes auto, parser or own");
        } else {
            return fail(error, "unknown option " + narrow(arg) + " (try --help)");
        }
    }
    if (result.action == HostAction::Help) {
        *options = result;
        return true;
    }
    if (listGiven) {
        if (!positional.empty() || !result.demoPath.empty()) return fail(error, "--list takes no files");
        result.action = HostAction::List;
        *options = result;
        return true;
    }
    if (!result.demoPath.empty()) {
        if (!positional.empty()) return fail(error, "--make-demo takes no other files");
        result.action = HostAction::MakeDemo;
        *options = result;
        return true;
    }
    if (positional.size() < 2) return fail(error, "give an input and an output WAV file (try --help)");
    if (positional.size() > 4) return fail(error, "too many arguments (try --help)");
    result.input = positional[0];
    result.output = positional[1];
    if (positional.size() >= 3) {
        if (!pluginOption.empty()) return fail(error, "the plug-in is given twice");
        result.plugin = positional[2];
    } else {
        result.plugin = pluginOption;
    }
    if (result.plugin.empty()) return fail(error, "name a plug-in, e.g. ZephDelay, or none (try --list)");
    if (positional.size() == 4) {
        if (programOptionGiven) return fail(error, "the program is given twice");
        result.program = positional[3];
        result.programGiven = true;
    } else {
        result.program = programOption;
        result.programGiven = programOptionGiven;
    }
    if (result.programGiven && !result.fxpPath.empty())
        return fail(error, "give a factory program or an effect-program file, not both");
    if (result.plugin == L"none" && (result.programGiven || !result.fxpPath.empty()))
        return fail(error, "a program needs a plug-in");
    *options = result;
    return true;
}

const char* usageText() {
    return "usage: zephhost [options] INPUT.wav OUTPUT.wav PLUGIN [PROGRAM]\n"
           "       zephhost --list\n"
           "       zephhost --make-demo OUT.wav [--seconds S]\n"
           "\n"
           "Runs a WAV file through a registered plug-in in the DirectShow filter graph and writes\n"
           "the result, tail included, as a WAV file of the same sample format.\n"
           "\n"
           "  PLUGIN               a registered plug-in's name (ZephDelay), or none to copy the\n"
           "                       file through the graph without one\n"
           "  PROGRAM              a factory program, by index (0, 1, ...) or by name (\"Echos\")\n"
           "  -p, --plugin NAME    the plug-in, as an option\n"
           "  -P, --program X      the program, as an option\n"
           "  -f, --fxp FILE       load the program from an effect-program file (.fxp)\n"
           "  -l, --list           list the registered plug-ins and their factory programs\n"
           "      --make-demo OUT  write the demo signal (plucked strings and drums, 16-bit stereo)\n"
           "      --seconds S      length of the demo signal (default 6)\n"
           "      --source S       input filter: auto (default), parser (the system's WAVE\n"
           "                       parser) or own (the host's WAV source)\n"
           "  -q, --quiet          no progress line\n"
           "      --stream-time    also print the CPU time of the host's own WAV source's\n"
           "                       streaming thread, less its file reads: the samples, the\n"
           "                       plug-in and the writer, which run on it (for benchmarks)\n"
           "      --shown-input NAME, --shown-output NAME, --shown-fxp NAME\n"
           "                       how messages name the files (for wrappers that translate paths)\n"
           "      --in-place       each output is an empty file made by the caller, written as it\n"
           "                       is; the caller moves it into place after a success (for wrappers\n"
           "                       that reach the user's folders through links)\n"
           "  -h, --help           this text\n"
           "\n"
           "Input: 8-, 16-, 24- or 32-bit PCM or 32- or 64-bit float WAV, mono or stereo; the plug-ins\n"
           "take 8000..384000 Hz. Formats other than 16-bit PCM and 32-bit float go through the\n"
           "plug-in as float and come out in the input's format; samples clipped on the way are\n"
           "counted in a warning.\n";
}

} // namespace zephhost
