// The seam between the plug-in's MIDI ports and the system's multimedia MIDI functions. The
// system's winmm path is the default; tests install a loopback (loopback_midi_ports.h).
#pragma once

#include <windows.h>
#include <mmsystem.h>

class MidiPorts {
public:
    virtual ~MidiPorts() = default;

    // Input with a thread callback: the port posts MM_MIM_OPEN, MM_MIM_DATA (lParam = the short
    // message) and MM_MIM_CLOSE (when closed) to thread `threadId`, whose queue must already
    // exist. MMSYSERR_NOERROR with `*handle` set, or an error with nothing open.
    virtual MMRESULT openInput(HMIDIIN* handle, UINT device, DWORD threadId) = 0;
    virtual MMRESULT startInput(HMIDIIN handle) = 0;
    virtual MMRESULT resetInput(HMIDIIN handle) = 0;
    virtual MMRESULT closeInput(HMIDIIN handle) = 0;

    // Output without callback.
    virtual MMRESULT openOutput(HMIDIOUT* handle, UINT device) = 0;
    virtual MMRESULT sendShortMessage(HMIDIOUT handle, DWORD message) = 0;
    virtual MMRESULT closeOutput(HMIDIOUT handle) = 0;
};

// midiInOpen (CALLBACK_THREAD), midiInStart, midiInReset, midiInClose, midiOutOpen
// (CALLBACK_NULL), midiOutShortMsg, midiOutClose.
MidiPorts& SystemMidiPorts();

// The ports every port set opens from now on. Installs `ports` (nullptr: the system's) and
// returns the previous one. A port set keeps the ports it opened with until it closes them.
MidiPorts* SetMidiPorts(MidiPorts* ports);
MidiPorts& CurrentMidiPorts();
