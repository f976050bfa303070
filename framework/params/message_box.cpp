/*
 * Routes every message box through one function pointer held in an atomic, so any thread can swap
 * the handler; MessageBoxW is the default.
 */
#include "message_box.h"

#include <atomic>

namespace {

int defaultHandler(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
    return MessageBoxW(owner, text, caption, style);
}

std::atomic<MessageBoxHandler> g_handler{&defaultHandler};

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    // A null handler maps to the default, so ShowMessageBox never calls through null.
    return g_handler.exchange(handler ? handler : &defaultHandler);
}

int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) {
    return g_handler.load()(owner, text, caption, style);
}
