// The host's command line, in the manner of sox:
//   zephhost [options] INPUT.wav OUTPUT.wav PLUGIN [PROGRAM] [PLUGIN [PROGRAM]]...
//   zephhost [options] -o FOLDER INPUT.wav... PLUGIN [PROGRAM]...
// PLUGIN is a registered filter's name ("ZephDelay") or "none" (the file is copied through the
// graph without a plug-in); PROGRAM is a factory program's index or name. Several plug-ins form a
// chain, run in one graph in the order given. Parsing only: nothing here touches a file or the
// system.
#pragma once

#include <string>
#include <vector>

namespace zephhost {

enum class HostAction { Run, List, MakeDemo, Help, Params, SaveOnly };
// Which source filter reads the input: the host's own WAV source (auto, the default) or Wine's
// WAVE parser.
enum class SourceChoice { Auto, Parser, Own };

// One `--set NAME=VALUE`: a parameter by its name (NAME[N] for one channel, band or tap), the
// value as its text.
struct ParamSetting {
    std::wstring name;
    std::wstring value;
};

// One plug-in of the chain and what sets its program: a factory program or an effect-program
// file, then the --set values in their order; --save-fxp writes the program that results.
struct ChainStep {
    std::wstring plugin;
    std::wstring program;      // index or name
    bool programGiven = false; // false: the plug-in's current program (factory 0); '' is no name
    std::wstring fxpPath;      // effect-program file to load instead of a factory program
    std::wstring fxpShown;
    std::vector<ParamSetting> settings;
    std::wstring saveFxpPath;
    std::wstring saveFxpShown;
};

struct HostOptions {
    HostAction action = HostAction::Run;
    // One input and `output`, or (many files) the inputs and `outputFolder`.
    std::vector<std::wstring> inputs;
    std::wstring output;
    std::wstring outputFolder;
    std::vector<ChainStep> chain;
    std::wstring paramsPlugin; // --params
    std::wstring demoPath;
    double demoSeconds = 6.0;
    SourceChoice source = SourceChoice::Auto;
    bool quiet = false;
    bool streamTime = false; // print the streaming thread's CPU time
    // Each output named is an empty file the caller made and moves into place once the host has
    // succeeded (OutputCommit::InPlace): the host writes it and renames nothing.
    bool inPlace = false;
    // The files as the user spelt them, for messages (a wrapper that translates paths passes
    // these); empty: the path itself. The k-th --shown-input names the k-th input, the k-th
    // --shown-fxp the k-th -f file, the k-th --shown-save-fxp the k-th --save-fxp file.
    std::vector<std::wstring> inputsShown;
    std::wstring outputShown;
    std::wstring outputFolderShown;

    bool manyFiles() const { return !outputFolder.empty(); }
    // The name messages give input `i`.
    std::wstring inputName(size_t i) const {
        return i < inputsShown.size() && !inputsShown[i].empty() ? inputsShown[i] : inputs[i];
    }
};

// False with one sentence in *error for a malformed command line.
bool parseCommandLine(int argc, const wchar_t* const* argv, HostOptions* options, std::string* error);

// True when a file name ends in ".wav" in any letter case: the one format the host writes.
bool hasWavExtension(const std::wstring& name);
// The refusal of an output of another name.
extern const char* const kWavOnlyText;

// True when `text` is a factory-program index (decimal digits only, below 1000000).
bool parseProgramIndex(const std::wstring& text, int* index);

// Splits "NAME=VALUE" (the first '=') and NAME[N]: false with a sentence for a malformed one.
// *channel receives N, or -1 when NAME has no index.
bool splitParamName(const std::wstring& name, std::wstring* base, int* channel);

const char* usageText();

} // namespace zephhost
