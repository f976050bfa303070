// The host's command line, in the manner of sox:
//   zephhost [options] INPUT.wav OUTPUT.wav PLUGIN [PROGRAM]
// PLUGIN is a registered filter's name ("ZephDelay") or "none" (the file is copied through the
// graph without a plug-in); PROGRAM is a factory program's index or name. Parsing only: nothing
// here touches a file or the system.
#pragma once

#include <string>

namespace zephhost {

enum class HostAction { Run, List, MakeDemo, Help };
// Which source filter reads the input: Wine's WAVE parser where it offers a plain format (16-bit
// PCM), our own WAV source otherwise; either may be forced.
enum class SourceChoice { Auto, Parser, Own };

struct HostOptions {
    HostAction action = HostAction::Run;
    std::wstring input;
    std::wstring output;
    std::wstring plugin;
    std::wstring program;      // index or name
    bool programGiven = false; // false: the plug-in's current program (factory 0); '' is no name
    std::wstring fxpPath;      // effect-program file to load instead of a factory program
    std::wstring demoPath;
    double demoSeconds = 6.0;
    SourceChoice source = SourceChoice::Auto;
    bool quiet = false;
    bool streamTime = false; // print the streaming thread's CPU time
    // Each output named is an empty file the caller made and moves into place once the host has
    // succeeded (OutputCommit::InPlace): the host writes it and renames nothing.
    bool inPlace = false;
    // The files as the user spelt them, for messages (a wrapper that translates paths passes
    // these); empty: the path itself.
    std::wstring inputShown;
    std::wstring outputShown;
    std::wstring fxpShown;
};

// False with one sentence in *error for a malformed command line.
bool parseCommandLine(int argc, const wchar_t* const* argv, HostOptions* options, std::string* error);

// True when a file name ends in ".wav" in any letter case: the one format the host writes.
bool hasWavExtension(const std::wstring& name);
// The refusal of an output of another name.
extern const char* const kWavOnlyText;

// True when `text` is a factory-program index (decimal digits only, below 1000000).
bool parseProgramIndex(const std::wstring& text, int* index);

const char* usageText();

} // namespace zephhost
