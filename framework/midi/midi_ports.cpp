/*
 * Routes every MIDI port call through one process-wide atomic pointer, which starts at a
 * winmm-backed implementation. SetMidiPorts swaps the pointer, and CurrentMidiPorts reads it when
 * a port set opens. The system implementation forwards each call unchanged: input opens with a
 * thread callback, and output opens with none.
 */
#include "midi/midi_ports.h"

#include <atomic>

namespace {

class SystemPorts final : public MidiPorts {
public:
    MMRESULT openInput(HMIDIIN* handle, UINT device, DWORD threadId) override {
        // With CALLBACK_THREAD the callback argument is the thread id, so the system posts the
        // MM_MIM_* messages to that thread; the instance data is 0.
        return midiInOpen(handle, device, threadId, 0, CALLBACK_THREAD);
    }
    MMRESULT startInput(HMIDIIN handle) override { return midiInStart(handle); }
    MMRESULT resetInput(HMIDIIN handle) override { return midiInReset(handle); }
    MMRESULT closeInput(HMIDIIN handle) override { return midiInClose(handle); }
    MMRESULT openOutput(HMIDIOUT* handle, UINT device) override {
        return midiOutOpen(handle, device, 0, 0, CALLBACK_NULL);
    }
    MMRESULT sendShortMessage(HMIDIOUT handle, DWORD message) override {
        return midiOutShortMsg(handle, message);
    }
    MMRESULT closeOutput(HMIDIOUT handle) override { return midiOutClose(handle); }
};

SystemPorts g_system;
std::atomic<MidiPorts*> g_current{&g_system};

} // namespace

MidiPorts& SystemMidiPorts() {
    return g_system;
}

MidiPorts* SetMidiPorts(MidiPorts* ports) {
    // Null maps to the system ports, so g_current never holds null and CurrentMidiPorts
    // dereferences it without a check.
    return g_current.exchange(ports ? ports : &g_system);
}

MidiPorts& CurrentMidiPorts() {
    return *g_current.load();
}
