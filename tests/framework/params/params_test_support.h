// What the parameter-object tests share: a message-only window that collects the editor
// notifications posted to it, and a MIDI output that records what is sent.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "midi_out.h"

namespace paramtest {

// A message-only window that collects the WM_COMMAND wParams posted to it.
struct MessageWindow {
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    MessageWindow() = default;
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;
    ~MessageWindow() {
        if (hwnd) DestroyWindow(hwnd);
    }
    // The commands posted since the last call, in order.
    std::vector<WPARAM> commands() {
        std::vector<WPARAM> got;
        MSG msg;
        while (PeekMessageW(&msg, hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            got.push_back(msg.wParam);
        return got;
    }
    // The control ids (low words) of the commands posted since the last call, in order.
    std::vector<int> controls() {
        std::vector<int> got;
        for (WPARAM command : commands())
            got.push_back(LOWORD(command));
        return got;
    }
};

// A MIDI output loopback: every short message sent while `open`.
struct LoopbackMidi : MidiOut {
    bool open = true;
    std::vector<uint32_t> sent;
    bool isOpen() const override { return open; }
    void sendShortMessage(uint32_t m) override { sent.push_back(m); }
};

} // namespace paramtest
