/*
 * Turns zephhost's arguments into HostOptions in two passes. The first pass sorts every argument:
 * options that set a single value are stored at once, while plain words and the options that
 * belong to a chain step become tokens in their command-line order. The second part picks the
 * action, with help, then --list, --make-demo and --params taking precedence over processing,
 * decides how many leading words are files, and walks the tokens to build the chain, with options
 * before the first plug-in going to the first step. A last check hands out the shown .fxp names
 * and refuses combinations that a step cannot carry.
 */
#include "command_line.h"

#include <cwchar>
#include <vector>

#include "known_plugins.h"
#include "wav_file.h"

namespace zephhost {
namespace {

// Writes the sentence only when the caller gave somewhere for it, and always returns false so that
// callers can return its result.
bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// A word after the files that starts a new step of the chain: one of the pack's plug-ins or none.
// (Another registered filter is named with -p.)
bool isChainWord(const std::wstring& word) {
    // A registered filter outside the pack is no chain word; it can still start the chain as the
    // first word after the files, or through -p.
    return findKnownPlugin(word) != nullptr || word == L"none";
}

// The words that make the files and the chain, in command-line order: the plain words, the
// plug-ins named with -p and the options that belong to a step (which apply to the plug-in
// named last before them, or to the first when none was named yet).
struct Token {
    // Word is a positional argument; the other kinds carry the value of -p, -P, -f, --set and
    // --save-fxp.
    enum Kind { Word, Plugin, Program, Fxp, Set, SaveFxp } kind;
    std::wstring value;
};

} // namespace

const char* const kWavOnlyText =
    "the host writes WAV files only (in the input's sample format); give the output a name ending in .wav";

bool hasWavExtension(const std::wstring& name) {
    if (name.size() < 4) return false;
    const std::wstring ext = name.substr(name.size() - 4);
    // Setting bit 0x20 folds the upper-case letters onto lower case, so OUT.WAV and out.wav both
    // pass; a name shorter than four characters, such as wav, never does.
    return ext[0] == L'.' && (ext[1] | 0x20) == L'w' && (ext[2] | 0x20) == L'a' && (ext[3] | 0x20) == L'v';
}

bool parseProgramIndex(const std::wstring& text, int* index) {
    // At most six digits, so the value stays below a million and cannot overflow int; signs,
    // spaces and empty text are refused, while leading zeros pass (007 gives 7).
    if (text.empty() || text.size() > 6) return false;
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + (c - L'0');
    }
    *index = value;
    return true;
}

bool splitParamName(const std::wstring& name, std::wstring* base, int* channel) {
    *channel = -1;
    const size_t open = name.find(L'[');
    if (open == std::wstring::npos) {
        *base = name;
        return !name.empty();
    }
    // Refuses a bracket at the start, a missing closing bracket and empty brackets: Gain[12] gives
    // Gain and 12, while [2], Gain[] and Gain[2 fail. A name without brackets gives channel -1 and
    // fails only when empty.
    if (open == 0 || name.back() != L']' || open + 2 >= name.size()) return false;
    int index = 0;
    if (!parseProgramIndex(name.substr(open + 1, name.size() - open - 2), &index)) return false;
    *base = name.substr(0, open);
    *channel = index;
    return true;
}

bool parseCommandLine(int argc, const wchar_t* const* argv, HostOptions* options, std::string* error) {
    HostOptions result;
    std::vector<Token> tokens;
    std::vector<std::wstring> fxpShown, saveFxpShown;
    bool optionsEnded = false;
    bool listGiven = false;
    bool pluginOptionGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        // Anything not starting with a dash, a lone dash, an empty argument and everything after
        // -- count as words.
        if (optionsEnded || arg.empty() || arg[0] != L'-' || arg == L"-") {
            tokens.push_back({Token::Word, arg});
            continue;
        }
        // Reads the option's value from the next argument and advances i past it; the option as
        // the last argument fails.
        auto value = [&](std::wstring* dest) {
            if (i + 1 >= argc) return fail(error, "option " + narrow(arg) + " needs a value");
            *dest = argv[++i];
            return true;
        };
        std::wstring text;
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
            if (!value(&text)) return false;
            tokens.push_back({Token::Plugin, text});
            pluginOptionGiven = true;
        } else if (arg == L"-P" || arg == L"--program") {
            if (!value(&text)) return false;
            tokens.push_back({Token::Program, text});
        } else if (arg == L"-f" || arg == L"--fxp") {
            if (!value(&text)) return false;
            tokens.push_back({Token::Fxp, text});
        } else if (arg == L"--set") {
            if (!value(&text)) return false;
            const size_t equals = text.find(L'=');
            std::wstring base;
            int channel = -1;
            // Checked here so that a bad --set fails at once; the split at the first = is done
            // again when the chain is built.
            if (equals == std::wstring::npos || !splitParamName(text.substr(0, equals), &base, &channel))
                return fail(error, "--set takes NAME=VALUE or NAME[N]=VALUE, e.g. --set Delay=\"300 ms\"");
            tokens.push_back({Token::Set, text});
        } else if (arg == L"--save-fxp") {
            if (!value(&text)) return false;
            tokens.push_back({Token::SaveFxp, text});
        } else if (arg == L"--shown-input") {
            if (!value(&text)) return false;
            result.inputsShown.push_back(text);
        } else if (arg == L"--shown-output") {
            if (!value(&result.outputShown)) return false;
        } else if (arg == L"--shown-output-folder") {
            if (!value(&result.outputFolderShown)) return false;
        } else if (arg == L"--shown-fxp") {
            if (!value(&text)) return false;
            fxpShown.push_back(text);
        } else if (arg == L"--shown-save-fxp") {
            if (!value(&text)) return false;
            saveFxpShown.push_back(text);
        } else if (arg == L"-o" || arg == L"--output-folder") {
            if (!value(&result.outputFolder)) return false;
            // An empty folder is refused because an empty outputFolder is what later means no -o
            // was given.
            if (result.outputFolder.empty()) return fail(error, "-o needs a folder");
        } else if (arg == L"--params") {
            if (!value(&result.paramsPlugin)) return false;
            // Likewise, an empty name would later read as no --params.
            if (result.paramsPlugin.empty()) return fail(error, "--params needs a plug-in's name");
        } else if (arg == L"--make-demo") {
            if (!value(&result.demoPath)) return false;
        } else if (arg == L"--seconds") {
            if (!value(&text)) return false;
            wchar_t* end = nullptr;
            const double seconds = std::wcstod(text.c_str(), &end);
            // The range is tested in negated form so that a NaN, which fails every comparison, is
            // refused too; 0 is refused and 3600 accepted.
            if (end == text.c_str() || *end != L'\0' || !(seconds > 0.0 && seconds <= 3600.0))
                return fail(error, "--seconds needs a number of seconds between 0 and 3600");
            result.demoSeconds = seconds;
        } else if (arg == L"--source") {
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
    size_t words = 0;
    for (const Token& t : tokens)
        words += t.kind == Token::Word;
    // Help wins over every later check, though an option refused inside the loop has already
    // failed.
    if (result.action == HostAction::Help) {
        *options = result;
        return true;
    }
    if (listGiven) {
        if (words > 0 || !result.demoPath.empty()) return fail(error, "--list takes no files");
        result.action = HostAction::List;
        *options = result;
        return true;
    }
    if (!result.demoPath.empty()) {
        if (words > 0) return fail(error, "--make-demo takes no other files");
        result.action = HostAction::MakeDemo;
        *options = result;
        return true;
    }
    if (!result.paramsPlugin.empty()) {
        // Any token counts here, so -p, -P, --set and plain words are all refused alongside
        // --params.
        if (tokens.size() > 0) return fail(error, "--params takes only the plug-in's name");
        result.action = HostAction::Params;
        *options = result;
        return true;
    }

    // The files: INPUT OUTPUT, or with -o every word before the first plug-in (all of them when
    // the chain is named with -p). Without files at all, --save-fxp writes the program alone.
    const Token* firstWord = nullptr;
    for (const Token& t : tokens)
        if (t.kind == Token::Word) {
            firstWord = &t;
            break;
        }
    bool saveOnly = false;
    for (const Token& t : tokens)
        saveOnly |= t.kind == Token::SaveFxp;
    // Save-only needs some --save-fxp, no -o, and a chain that starts right away: the first word
    // names a pack plug-in or none, or, without any word, -p names the plug-in. Example:
    // --save-fxp d.fxp ZephDelay Echos writes the program without files.
    saveOnly = saveOnly && result.outputFolder.empty() &&
               (firstWord ? isChainWord(firstWord->value) : pluginOptionGiven);
    size_t fileWords = 0;
    if (saveOnly) {
        result.action = HostAction::SaveOnly;
    } else if (result.manyFiles()) {
        for (const Token& t : tokens) {
            if (t.kind != Token::Word) continue;
            // With the chain named by -p every word is a file; otherwise the files end at the
            // first word that names a chain step, so a.wav b.wav ZephDelay Echos gives two files.
            if (!pluginOptionGiven && isChainWord(t.value)) break;
            ++fileWords;
        }
        if (fileWords == 0) return fail(error, "give the input files before the plug-in (try --help)");
    } else {
        // The two words are the input and the output, in that order; every word after them belongs
        // to the chain.
        if (words < 2) return fail(error, "give an input and an output WAV file (try --help)");
        fileWords = 2;
    }

    // The chain, token by token. A positional word after the first plug-in starts a new step
    // when it names one, else it is the step's program.
    ChainStep pending; // the options before the first plug-in
    // Whether the program among the options before the first plug-in came from -P; it moves to the
    // first step along with them.
    bool pendingByOption = false;
    std::vector<bool> programByOption; // per step: its program came from -P
    size_t wordIndex = 0;
    // Only the first step inherits pending: options given before any plug-in apply to it, while
    // later steps start empty.
    auto startStep = [&](const std::wstring& plugin) {
        const bool first = result.chain.empty();
        result.chain.push_back(first ? pending : ChainStep());
        result.chain.back().plugin = plugin;
        programByOption.push_back(first && pendingByOption);
    };
    for (const Token& t : tokens) {
        ChainStep* step = result.chain.empty() ? &pending : &result.chain.back();
        const bool byOption = result.chain.empty() ? pendingByOption : programByOption.back();
        auto setByOption = [&](bool value) {
            if (result.chain.empty())
                pendingByOption = value;
            else
                programByOption.back() = value;
        };
        switch (t.kind) {
        case Token::Word:
            // Post-increment makes wordIndex 1 on the first word; in many-file mode every file
            // word is an input, otherwise the first is the input and the second the output.
            if (wordIndex++ < fileWords) {
                if (result.manyFiles() || wordIndex == 1)
                    result.inputs.push_back(t.value);
                else
                    result.output = t.value;
            } else if (pluginOptionGiven) {
                // When -p named the chain, any word past the files is refused.
                return fail(error, "the plug-in is given twice");
            } else if (result.chain.empty() || isChainWord(t.value)) {
                // The first word after the files always starts the chain, pack plug-in or not;
                // later words start a step only when they are chain words.
                startStep(t.value);
            } else if (step->programGiven) {
                // The current step already has a program: in in.wav out.wav ZephDelay Echos Extra,
                // Extra is no chain word and ZephDelay holds Echos, so it is too many arguments;
                // had Echos come from -P, the message says given twice.
                if (byOption) return fail(error, "the program is given twice");
                return fail(error, "too many arguments: " + narrow(t.value) +
                                       " is not one of the pack's plug-ins (try --help)");
            } else {
                step->program = t.value;
                step->programGiven = true;
                setByOption(false);
            }
            break;
        case Token::Plugin:
            startStep(t.value);
            break;
        case Token::Program:
            if (step->programGiven) return fail(error, "the program is given twice");
            step->program = t.value;
            step->programGiven = true;
            setByOption(true);
            break;
        case Token::Fxp:
            if (!step->fxpPath.empty()) return fail(error, "the effect-program file is given twice");
            step->fxpPath = t.value;
            break;
        case Token::Set: {
            const size_t equals = t.value.find(L'=');
            // Split at the first =, so the value may hold more: A=b=c sets A to b=c, and the name
            // keeps any [N] suffix.
            step->settings.push_back({t.value.substr(0, equals), t.value.substr(equals + 1)});
            break;
        }
        case Token::SaveFxp:
            if (!step->saveFxpPath.empty()) return fail(error, "--save-fxp is given twice for one plug-in");
            step->saveFxpPath = t.value;
            break;
        }
    }
    if (result.chain.empty()) return fail(error, "name a plug-in, e.g. ZephDelay, or none (try --list)");
    size_t fxpIndex = 0, saveIndex = 0;
    for (ChainStep& step : result.chain) {
        // The shown names are handed out in order to the steps that have a file: the second
        // --shown-fxp goes to the second step with -f. Extra shown names are ignored, and a step
        // beyond them keeps its field untouched.
        if (!step.fxpPath.empty() && fxpIndex < fxpShown.size()) step.fxpShown = fxpShown[fxpIndex++];
        if (!step.saveFxpPath.empty() && saveIndex < saveFxpShown.size())
            step.saveFxpShown = saveFxpShown[saveIndex++];
        if (step.programGiven && !step.fxpPath.empty())
            return fail(error, "give a factory program or an effect-program file, not both");
        // none copies through the graph alone, so it must be the only step and carries no program,
        // file or setting.
        if (step.plugin == L"none") {
            if (result.chain.size() > 1)
                return fail(error,
                            "none stands alone: it copies the file through the graph without a plug-in");
            if (step.programGiven || !step.fxpPath.empty() || !step.saveFxpPath.empty())
                return fail(error, "a program needs a plug-in");
            if (!step.settings.empty()) return fail(error, "--set needs a plug-in");
        }
    }
    *options = result;
    return true;
}

const char* usageText() {
    return "usage: zephhost [options] INPUT.wav OUTPUT.wav PLUGIN [PROGRAM] [PLUGIN [PROGRAM]]...\n"
           "       zephhost [options] -o FOLDER INPUT.wav... PLUGIN [PROGRAM]...\n"
           "       zephhost --save-fxp FILE PLUGIN [PROGRAM] [--set NAME=VALUE]...\n"
           "       zephhost --list | --params PLUGIN\n"
           "       zephhost --make-demo OUT.wav [--seconds S]\n"
           "\n"
           "Runs a WAV file through registered plug-ins in the DirectShow filter graph and writes\n"
           "the result, tail included, as a WAV file of the same sample format. Several plug-ins\n"
           "form a chain, run in one graph in the order given.\n"
           "\n"
           "  PLUGIN               a registered plug-in's name (ZephDelay), or none to copy the\n"
           "                       file through the graph without one\n"
           "  PROGRAM              a factory program, by index (0, 1, ...) or by name (\"Echos\")\n"
           "  -p, --plugin NAME    a plug-in, as an option (each -p adds one to the chain)\n"
           "The next four apply to the plug-in named last before them (the first, when none is):\n"
           "  -P, --program X      the program, as an option\n"
           "  -f, --fxp FILE       load the program from an effect-program file (.fxp)\n"
           "      --set NAME=VALUE set a parameter after the program, as its editor would take the\n"
           "                       text (--set Delay=\"300 ms\"); NAME[N]=VALUE sets channel, band or\n"
           "                       tap N alone; repeat as needed (see --params)\n"
           "      --save-fxp FILE  write the resulting program as an effect-program file\n"
           "  -o, --output-folder FOLDER\n"
           "                       many files: each input is written under its own name in FOLDER,\n"
           "                       several at a time; one summary line at the end\n"
           "  -l, --list           list the registered plug-ins and their factory programs\n"
           "      --params PLUGIN  list a plug-in's parameters: range, default and each factory\n"
           "                       program's values\n"
           "      --make-demo OUT  write the demo signal (plucked strings and drums, 16-bit stereo)\n"
           "      --seconds S      length of the demo signal (default 6)\n"
           "      --source S       input filter: auto or own (the host's WAV source, the default),\n"
           "                       or parser (the system's WAVE parser: 16-bit PCM and 32-bit float\n"
           "                       files, plain or WAVE_FORMAT_EXTENSIBLE)\n"
           "  -q, --quiet          no progress line\n"
           "      --stream-time    also print the CPU time of the host's own WAV source's\n"
           "                       streaming thread, less its file reads: the samples, the\n"
           "                       plug-in and the writer, which run on it (for benchmarks)\n"
           "      --shown-input NAME, --shown-output NAME, --shown-fxp NAME,\n"
           "      --shown-save-fxp NAME, --shown-output-folder NAME\n"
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
