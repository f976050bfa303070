// What an effect's parameter tests record: the WM_COMMAND notifications posted to a registered
// editor window, and the short messages sent to an open MIDI output.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "midi_out.h"

namespace paramstest {

// A message-only window to register as an editor; commands() takes the posted WM_COMMAND wParams.
struct MessageWindow {
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ~MessageWindow() { DestroyWindow(hwnd); }
    MessageWindow() = default;
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;
    std::vector<WPARAM> commands() {
        std::vector<WPARAM> got;
        MSG msg;
        while (PeekMessageW(&msg, hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            got.push_back(msg.wParam);
        return got;
    }
};

// An always-open MIDI output keeping what is sent.
struct LoopbackMidi : MidiOut {
    std::vector<uint32_t> sent;
    bool isOpen() const override { return true; }
    void sendShortMessage(uint32_t m) override { sent.push_back(m); }
};

} // namespace paramstest
