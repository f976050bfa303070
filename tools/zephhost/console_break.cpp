#include "console_break.h"

#include <windows.h>

namespace zephhost {
namespace {

volatile LONG g_interrupted = 0;

BOOL WINAPI onConsoleBreak(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    InterlockedExchange(&g_interrupted, 1);
    return TRUE;
}

} // namespace

ConsoleBreakHandler::ConsoleBreakHandler() {
    // Ctrl+C is taken also when the host was started with it ignored: Wine starts a program so
    // when its SIGINT is ignored, as a script's background command's is, and the script's SIGINT
    // is then the only way to stop the run and keep the old output.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(onConsoleBreak, TRUE);
}
ConsoleBreakHandler::~ConsoleBreakHandler() {
    SetConsoleCtrlHandler(onConsoleBreak, FALSE);
}

bool interrupted() {
    return g_interrupted != 0;
}

} // namespace zephhost
