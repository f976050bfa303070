// One filter instance's MIDI input port with its input thread, and its MIDI output port.
//
// The input thread runs a message loop that receives the port's thread callbacks: a control
// change on the configured input channel becomes one onControlChange call on that thread. Open
// and close run on the thread that owns the parameter object (the user-interface thread or the
// creating thread); sends may come from any thread.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <atomic>
#include <cstdint>

#include "midi/midi_ports.h"
#include "midi/midi_settings.h"

class MidiControlSink {
public:
    virtual ~MidiControlSink() = default;
    // MIDI input thread, no lock held: control change `controller` (0..127) with value data/127
    // (0..1). May take the parameter lock; must post, never send, to windows.
    virtual void onControlChange(int controller, float value01) = 0;
};

class MidiPortSet {
public:
    // Longest wait for the input thread to come up or to end.
    static constexpr DWORD kThreadWaitMs = 2000;

    explicit MidiPortSet(MidiControlSink& sink) : m_sink(sink) {}
    ~MidiPortSet() { close(); }
    MidiPortSet(const MidiPortSet&) = delete;
    MidiPortSet& operator=(const MidiPortSet&) = delete;

    // Closes both ports, then opens what `settings` ask for through CurrentMidiPorts(). A port
    // that cannot be opened stays closed, and no input thread is left running for it. S_OK.
    HRESULT open(const MidiSettings& settings);
    // The same with the settings of plug-in `pluginName` read from the registry.
    HRESULT openFromRegistry(const wchar_t* pluginName) { return open(ReadMidiSettings(pluginName)); }
    // Input: reset, close, wait for the input thread's end; output: close. Idempotent.
    void close();

    bool inputOpen() const { return m_in.load() != nullptr; }
    bool outputOpen() const { return m_out.load() != nullptr; }
    int inChannel() const { return m_inChannel.load(); }
    int outChannel() const { return m_outChannel.load(); }

    // Control change on the output channel; nothing when the output is closed or `controller` is
    // outside 0..127; `data` is clamped to 0..127.
    void sendControlChange(int controller, int data);
    // One short message as it is; nothing when the output is closed.
    void sendShortMessage(uint32_t message);

    // The control change of short message `message` on input channel `channel` (0..15) as
    // controller and data; false for any other status, channel, or a data byte above 127.
    static bool DecodeControlChange(uint32_t message, int channel, int* controller, int* data);
    // 0xB0 | channel, controller, data; each masked to its bits.
    static uint32_t EncodeControlChange(int channel, int controller, int data);

private:
    void openInput(MidiPorts& ports, const MidiSettings& settings);
    void openOutput(MidiPorts& ports, const MidiSettings& settings);
    void closeInput();
    void closeOutput();
    static DWORD WINAPI inputThreadProc(void* self);
    // Ends a thread that runs our loop: WM_QUIT (again until its queue takes it) within a bounded
    // wait; closes the handle.
    static void stopThread(HANDLE thread, DWORD threadId);

    MidiControlSink& m_sink;
    MidiPorts* m_inPorts = nullptr;              // the ports the input was opened with
    std::atomic<MidiPorts*> m_outPorts{nullptr}; // the ports the output was opened with; kept after
                                                 // close for a send racing with it
    std::atomic<HMIDIIN> m_in{nullptr};
    std::atomic<HMIDIOUT> m_out{nullptr};
    std::atomic<int> m_inChannel{0};
    std::atomic<int> m_outChannel{0};
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    HANDLE m_threadReady = nullptr; // set by the input thread once its queue exists
};
