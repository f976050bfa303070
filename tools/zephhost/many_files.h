// Many files into one folder (-o FOLDER): each input's own name there, each file run as a single
// run would run it, on as many threads as there are processors, with one progress line for all
// and one summary line at the end. A failure in one stops none of the others and sets the exit
// code. COM must be initialised.
#pragma once

#include <vector>

#include "command_line.h"
#include "plugin_chain.h"

namespace zephhost {

// `ready`: the chain's plug-ins already created and set up, which the first file takes over.
int runManyFiles(const HostOptions& options, const std::vector<ResolvedStep>& resolved,
                 std::vector<PreparedStep>* ready);

} // namespace zephhost
