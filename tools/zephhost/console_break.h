// Ctrl+C for as long as a run lasts (and a wrapper's SIGINT, which Wine turns into it): the run
// stops, deletes its temporary files and exits non-zero.
#pragma once

namespace zephhost {

// Installs the console handler for its lifetime; one at a time.
struct ConsoleBreakHandler {
    ConsoleBreakHandler();
    ~ConsoleBreakHandler();
    ConsoleBreakHandler(const ConsoleBreakHandler&) = delete;
    ConsoleBreakHandler& operator=(const ConsoleBreakHandler&) = delete;
};

// True once Ctrl+C has come (any thread).
bool interrupted();

} // namespace zephhost
