#include "midi/loopback_midi_ports.h"

#include <algorithm>

int LoopbackMidiPorts::feed(uint32_t message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    int delivered = 0;
    for (const Input& in : m_inputs) {
        if (in.started && PostThreadMessageW(in.threadId, MM_MIM_DATA, in.id, message)) ++delivered;
    }
    return delivered;
}

std::vector<LoopbackMidiPorts::Sent> LoopbackMidiPorts::sent() const {
    std::lock_guard<std::mutex> lock(m_mutex);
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
    m_inputOpens.push_back(device);
    if (device >= static_cast<UINT>(m_inputDevices)) return MMSYSERR_BADDEVICEID;
    const uintptr_t id = m_nextId++;
    if (!PostThreadMessageW(threadId, MM_MIM_OPEN, id, 0)) return MMSYSERR_INVALPARAM; // no queue
    m_inputs.push_back({id, threadId, false});
    *handle = reinterpret_cast<HMIDIIN>(id);
    return MMSYSERR_NOERROR;
}

MMRESULT LoopbackMidiPorts::startInput(HMIDIIN handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Input& in : m_inputs) {
        if (in.id == reinterpret_cast<uintptr_t>(handle)) {
            in.started = true;
            return MMSYSERR_NOERROR;
        }
    }
    return MMSYSERR_INVALHANDLE;
}

MMRESULT LoopbackMidiPorts::resetInput(HMIDIIN handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Input& in : m_inputs) {
        if (in.id == reinterpret_cast<uintptr_t>(handle)) {
            in.started = false;
            return MMSYSERR_NOERROR;
        }
    }
    return MMSYSERR_INVALHANDLE;
}

MMRESULT LoopbackMidiPorts::closeInput(HMIDIIN handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find_if(m_inputs.begin(), m_inputs.end(), [handle](const Input& in) {
        return in.id == reinterpret_cast<uintptr_t>(handle);
    });
    if (it == m_inputs.end()) return MMSYSERR_INVALHANDLE;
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
    for (const Output& out : m_outputs) {
        if (out.id == reinterpret_cast<uintptr_t>(handle)) {
            m_sent.push_back({out.device, message});
            return MMSYSERR_NOERROR;
        }
    }
    return MMSYSERR_INVALHANDLE;
}

MMRESULT LoopbackMidiPorts::closeOutput(HMIDIOUT handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find_if(m_outputs.begin(), m_outputs.end(), [handle](const Output& out) {
        return out.id == reinterpret_cast<uintptr_t>(handle);
    });
    if (it == m_outputs.end()) return MMSYSERR_INVALHANDLE;
    m_outputs.erase(it);
    return MMSYSERR_NOERROR;
}
