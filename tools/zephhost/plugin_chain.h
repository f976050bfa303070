// The plug-ins of a run, each created through the system from its registration and set up as the
// command line says: its program (factory or effect-program file), then its --set values in their
// order; --save-fxp writes the program that results. COM must be initialised.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <string>
#include <vector>

#include "com_ref.h"
#include "command_line.h"
#include "plugin_catalog.h"
#include "plugin_descriptor.h"
#include "wav_file.h"

namespace zephhost {

struct ResolvedStep {
    RegisteredFilter registered;
    const PluginDescriptor* descriptor = nullptr; // null for a filter of another pack
};

// Finds every plug-in of the chain among the registered filters (one look at the registry).
bool resolveChain(const std::vector<ChainStep>& chain, std::vector<ResolvedStep>* resolved,
                  std::string* error);

struct PreparedStep {
    ComRef<IBaseFilter> filter;
    std::string text; // for the summary: ZephDelay (program "Echos"; Delay 300)
};

// Creates the step's filter and sets its program and parameters; with `save`, writes its
// --save-fxp file (reaching its name as `commit` says) and appends a line saying so to *saved.
// False with a sentence otherwise.
bool prepareStep(const ChainStep& step, const ResolvedStep& resolved, bool save, OutputCommit commit,
                 PreparedStep* prepared, std::string* saved, std::string* error);

// The effect-program file of a program record, as the plug-ins write it.
std::vector<uint8_t> programFileBytes(const PluginDescriptor& plugin, const std::vector<uint8_t>& program);

// Prints a pack plug-in's parameters: name, kind, range, default, and each factory program's
// values; returns the exit code.
int listParams(const std::wstring& plugin);

} // namespace zephhost
