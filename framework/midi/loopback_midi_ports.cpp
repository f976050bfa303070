#include "midi/loopback_midi_ports.h"

#include <algorithm>

namespace {

// The port of `ports` opened as `handle`, or end().
template <class Ports, class Handle> auto PortOf(Ports& ports, Handle handle) {
    return std::find_if(ports.begin(), ports.end(), [handle](const auto& port) {
        // The id is compared with the handle's pointer value, which is how open turns the counter
        // into a handle.
        return port.id == reinterpret_cast<uintptr_t>(handle);
    });
}

} // namespace

int LoopbackMidiPorts::feed(uint32_t message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    int delivered = 0;
    // Only started inputs are fed. The return value counts the posts that succeeded, so an input
    // whose thread has no message queue is not counted.
    for (const Input& in : m_inputs) {
        if (in.started && PostThreadMessageW(in.threadId, MM_MIM_DATA, in.id, message)) ++delivered;
    }
    return delivered;
}

std::vector<LoopbackMidiPorts::Sent> LoopbackMidiPorts::sent() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returned by value under the lock, so the caller's vector cannot change while the caller
    // holds it.
    return m_sent;
}

void LoopbackMidiPorts::clearSent() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent.clear();
}

int LoopbackMidiPorts::openInputCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_inputs.size());
}

int LoopbackMidiPorts::openOutputCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_outputs.size());
}

std::vector<UINT> LoopbackMidiPorts::inputOpens() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inputOpens;
}

std::vector<UINT> LoopbackMidiPorts::outputOpens() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outputOpens;
}

MMRESULT LoopbackMidiPorts::openInput(HMIDIIN* handle, UINT device, DWORD threadId) {
    if (!handle) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Logged before validation, so rejected device numbers also appear in inputOpens().
    m_inputOpens.push_back(device);
    if (device >= static_cast<UINT>(m_inputDevices)) return MMSYSERR_BADDEVICEID;
    // Inputs and outputs draw ids from the same counter, so no handle value is ever shared. An id
    // used by a failed post is not reused.
    const uintptr_t id = m_nextId++;
    if (!PostThreadMessageW(threadId, MM_MIM_OPEN, id, 0)) return MMSYSERR_INVALPARAM; // no queue
    // A new input starts stopped and receives no data until startInput.
    m_inputs.push_back({id, threadId, false});
    *handle = reinterpret_cast<HMIDIIN>(id);
    return MMSYSERR_NOERROR;
}

MMRESULT LoopbackMidiPorts::setStarted(HMIDIIN handle, bool started) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = PortOf(m_inputs, handle);
    if (it == m_inputs.end()) return MMSYSERR_INVALHANDLE;
    it->started = started;
    return MMSYSERR_NOERROR;
}

MMRESULT LoopbackMidiPorts::startInput(HMIDIIN handle) {
    return setStarted(handle, true);
}

// A reset only stops delivery; the port stays open.
MMRESULT LoopbackMidiPorts::resetInput(HMIDIIN handle) {
    return setStarted(handle, false);
}

MMRESULT LoopbackMidiPorts::closeInput(HMIDIIN handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = PortOf(m_inputs, handle);
    if (it == m_inputs.end()) return MMSYSERR_INVALHANDLE;
    // The close message is posted without checking the result, and the port is removed either way.
    PostThreadMessageW(it->threadId, MM_MIM_CLOSE, it->id, 0);
    m_inputs.erase(it);
    return MMSYSERR_NOERROR;
}

MMRESULT LoopbackMidiPorts::openOutput(HMIDIOUT* handle, UINT device) {
    if (!handle) return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outputOpens.push_back(device);
    if (device >= static_cast<UINT>(m_outputDevices)) return MMSYSERR_BADDEVICEID;
    const uintptr_t id = m_nextId++;
    m_outputs.push_back({id, device});
    *handle = reinterpret_cast<HMIDIOUT>(id);
    return MMSYSERR_NOERROR;
}

MMRESULT LoopbackMidiPorts::sendShortMessage(HMIDIOUT handle, DWORD message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = PortOf(m_outputs, handle);
    if (it == m_outputs.end()) return MMSYSERR_INVALHANDLE;
    // The device recorded is the one passed at open, so sent() reveals which output carried each
    // message.
    m_sent.push_back({it->device, message});
    return MMSYSERR_NOERROR;
}

MMRESULT LoopbackMidiPorts::closeOutput(HMIDIOUT handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = PortOf(m_outputs, handle);
    if (it == m_outputs.end()) return MMSYSERR_INVALHANDLE;
    m_outputs.erase(it);
    return MMSYSERR_NOERROR;
}
