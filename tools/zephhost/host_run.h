// The host's two actions that use the filter graph: running a file through a plug-in, and
// listing the registered plug-ins with their factory programs. Both print their own messages
// (errors as one line on stderr) and return the process exit code. COM must be initialised.
#pragma once

#include "command_line.h"

namespace zephhost {

int runHost(const HostOptions& options);
int listPlugins();

} // namespace zephhost
