// MIDI ports without a driver, for tests: inputs deliver fed short messages to their callback
// thread the way a driver does (MM_MIM_OPEN on open, MM_MIM_DATA per message, MM_MIM_CLOSE on
// close, all posted); outputs record every short message sent. Any thread.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <cstdint>
#include <mutex>
#include <vector>

#include "midi/midi_ports.h"

class LoopbackMidiPorts final : public MidiPorts {
public:
    struct Sent {
        UINT device;
        uint32_t message;
    };

    // Devices 0..inputs-1 and 0..outputs-1 exist; others fail with MMSYSERR_BADDEVICEID.
    LoopbackMidiPorts(int inputs = 1, int outputs = 1) : m_inputDevices(inputs), m_outputDevices(outputs) {}

    // Posts `message` as MM_MIM_DATA to the thread of every started input; returns how many got it.
    int feed(uint32_t message);
    std::vector<Sent> sent() const;
    void clearSent();
    int openInputCount() const;
    int openOutputCount() const;
    // Device numbers asked for by the opens so far (-1 as UINT shows as 0xFFFFFFFF).
    std::vector<UINT> inputOpens() const;
    std::vector<UINT> outputOpens() const;

    MMRESULT openInput(HMIDIIN* handle, UINT device, DWORD threadId) override;
    MMRESULT startInput(HMIDIIN handle) override;
    MMRESULT resetInput(HMIDIIN handle) override;
    MMRESULT closeInput(HMIDIIN handle) override;
    MMRESULT openOutput(HMIDIOUT* handle, UINT device) override;
    MMRESULT sendShortMessage(HMIDIOUT handle, DWORD message) override;
    MMRESULT closeOutput(HMIDIOUT handle) override;

private:
    struct Input {
        uintptr_t id;
        DWORD threadId;
        bool started;
    };
    struct Output {
        uintptr_t id;
        UINT device;
    };
    // Starts or stops the open input `handle`; MMSYSERR_INVALHANDLE when none is open by it.
    MMRESULT setStarted(HMIDIIN handle, bool started);

    mutable std::mutex m_mutex;
    int m_inputDevices;
    int m_outputDevices;
    uintptr_t m_nextId = 0x100;
    std::vector<Input> m_inputs;
    std::vector<Output> m_outputs;
    std::vector<Sent> m_sent;
    std::vector<UINT> m_inputOpens;
    std::vector<UINT> m_outputOpens;
};
