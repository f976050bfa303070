// The narrow seam through which the parameter object sends MIDI control changes. The framework's
// MIDI ports install the real output; the default is closed and sends nothing; tests install a
// loopback.
#pragma once

#include <cstdint>

class MidiOut {
public:
    virtual ~MidiOut() = default;
    // True while an output port is open. Any thread; must not block.
    virtual bool isOpen() const = 0;
    // Sends one short message (status | data1 << 8 | data2 << 16). Called on the user-interface
    // thread by the send-as-MIDI operations; must not take the parameter object's lock.
    virtual void sendShortMessage(uint32_t message) = 0;
};

// The closed output every parameter object starts with.
MidiOut& ClosedMidiOut();

// Control change on `channel` (masked to 0..15): 0xB0 | channel, controller and value each masked
// to seven bits.
inline uint32_t ControlChangeMessage(int channel, int controller, int value) {
    return (0xB0u | (static_cast<uint32_t>(channel) & 0x0Fu)) |
           (static_cast<uint32_t>(controller) & 0x7Fu) << 8 | (static_cast<uint32_t>(value) & 0x7Fu) << 16;
}
