// One file through the chain, as a single run: checks, the graph, the stream watched to its end
// (progress, a stuck graph, an endless tail, Ctrl+C), and the summary. Its lines go to a Report.
// COM must be initialised on the calling thread.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "plugin_chain.h"
#include "run_report.h"

namespace zephhost {

struct FileJob {
    std::wstring input, output;
    std::string inName, outName; // as messages name them
};

// Returns the exit code. `ready`, when given and not empty, holds the chain's plug-ins already
// created and set up on this thread (taken over); otherwise they are created here.
int runFile(const HostOptions& options, const FileJob& job, const std::vector<ResolvedStep>& resolved,
            std::vector<PreparedStep>* ready, Report& report);

// The absolute form of a path (GetFullPathName), or the path itself when that fails.
std::wstring fullPath(const std::wstring& path);

inline OutputCommit commitOf(const HostOptions& options) {
    return options.inPlace ? OutputCommit::InPlace : OutputCommit::Rename;
}

} // namespace zephhost
