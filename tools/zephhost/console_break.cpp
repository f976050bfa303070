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
    SetConsoleCtrlHandler(onConsoleBreak, TRUE);
}
ConsoleBreakHandler::~ConsoleBreakHandler() {
    SetConsoleCtrlHandler(onConsoleBreak, FALSE);
}

bool interrupted() {
    return g_interrupted != 0;
}

} // namespace zephhost
