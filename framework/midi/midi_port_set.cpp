#include "midi/midi_port_set.h"

namespace {

// The thread only runs a message loop and the sink's setter call; the system rounds this up to
// its smallest stack and grows it on demand.
constexpr SIZE_T kInputThreadStackBytes = 1024;

} // namespace

bool MidiPortSet::DecodeControlChange(uint32_t message, int channel, int* controller, int* data) {
    const uint32_t status = message & 0xFF;
    const uint32_t d1 = (message >> 8) & 0xFF;
    const uint32_t d2 = (message >> 16) & 0xFF;
    if ((status & 0xF0) != 0xB0 || static_cast<int>(status & 0x0F) != channel) return false;
    if (d1 > 127 || d2 > 127) return false;
    *controller = static_cast<int>(d1);
    *data = static_cast<int>(d2);
    return true;
}

uint32_t MidiPortSet::EncodeControlChange(int channel, int controller, int data) {
    return (0xB0u | (static_cast<uint32_t>(channel) & 0x0Fu)) |
           (static_cast<uint32_t>(controller) & 0x7Fu) << 8 | (static_cast<uint32_t>(data) & 0x7Fu) << 16;
}

HRESULT MidiPortSet::open(const MidiSettings& settings) {
    close();
    MidiPorts& ports = CurrentMidiPorts();
    if (settings.inputWanted()) openInput(ports, settings);
    if (settings.outputWanted()) openOutput(ports, settings);
    return S_OK;
}

void MidiPortSet::close() {
    closeInput();
    closeOutput();
}

DWORD WINAPI MidiPortSet::inputThreadProc(void* arg) {
    MidiPortSet* self = static_cast<MidiPortSet*>(arg);
    MSG msg;
    // The first call of a message function creates the thread's queue; only then may the port
    // post to it.
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    SetEvent(self->m_threadReady);
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == MM_MIM_DATA) {
            int controller = 0;
            int data = 0;
            if (DecodeControlChange(static_cast<uint32_t>(msg.lParam), self->m_inChannel.load(), &controller,
                                    &data))
                self->m_sink.onControlChange(controller, static_cast<float>(data) / 127.0f);
        } else if (msg.message == MM_MIM_CLOSE) {
            break;
        }
    }
    return 0;
}

void MidiPortSet::stopThread(HANDLE thread, DWORD threadId) {
    // A post fails while the thread has no queue yet; try again until it ends or the wait is over.
    constexpr DWORD kRetryMs = 20;
    for (DWORD waited = 0; waited < kThreadWaitMs; waited += kRetryMs) {
        PostThreadMessageW(threadId, WM_QUIT, 0, 0);
        if (WaitForSingleObject(thread, kRetryMs) == WAIT_OBJECT_0) break;
    }
    CloseHandle(thread);
}

void MidiPortSet::openInput(MidiPorts& ports, const MidiSettings& settings) {
    m_inChannel.store(settings.inChannel);
    m_threadReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_threadReady) return;
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, kInputThreadStackBytes, &inputThreadProc, this, 0, &threadId);
    if (!thread) {
        CloseHandle(m_threadReady);
        m_threadReady = nullptr;
        return;
    }
    // Ready, or the thread ended early, or neither within the wait.
    HANDLE waits[2] = {m_threadReady, thread};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kThreadWaitMs);
    HMIDIIN in = nullptr;
    const bool opened =
        woke == WAIT_OBJECT_0 &&
        ports.openInput(&in, static_cast<UINT>(settings.inDevice), threadId) == MMSYSERR_NOERROR &&
        in != nullptr;
    CloseHandle(m_threadReady);
    m_threadReady = nullptr;
    if (!opened) {
        // Nobody will ever post MM_MIM_CLOSE to this thread: end it here.
        stopThread(thread, threadId);
        return;
    }
    ports.startInput(in);
    m_inPorts = &ports;
    m_thread = thread;
    m_threadId = threadId;
    m_in.store(in);
}

void MidiPortSet::openOutput(MidiPorts& ports, const MidiSettings& settings) {
    HMIDIOUT out = nullptr;
    if (ports.openOutput(&out, static_cast<UINT>(settings.outDevice)) != MMSYSERR_NOERROR || !out) return;
    m_outPorts.store(&ports);
    m_outChannel.store(settings.outChannel);
    m_out.store(out);
}

void MidiPortSet::closeInput() {
    HMIDIIN in = m_in.exchange(nullptr);
    if (in) {
        m_inPorts->resetInput(in);
        m_inPorts->closeInput(in);
        m_inPorts = nullptr;
    }
    if (m_thread) {
        // Closing makes the port post MM_MIM_CLOSE, which ends the loop. A port that fails to do
        // so gets WM_QUIT after the wait.
        if (WaitForSingleObject(m_thread, kThreadWaitMs) == WAIT_OBJECT_0)
            CloseHandle(m_thread);
        else
            stopThread(m_thread, m_threadId);
        m_thread = nullptr;
        m_threadId = 0;
    }
}

void MidiPortSet::closeOutput() {
    HMIDIOUT out = m_out.exchange(nullptr);
    if (out) m_outPorts.load()->closeOutput(out);
}

void MidiPortSet::sendControlChange(int controller, int data) {
    if (controller < 0 || controller > 127) return;
    if (data < 0) data = 0;
    if (data > 127) data = 127;
    sendShortMessage(EncodeControlChange(m_outChannel.load(), controller, data));
}

void MidiPortSet::sendShortMessage(uint32_t message) {
    HMIDIOUT out = m_out.load();
    if (out) m_outPorts.load()->sendShortMessage(out, message);
}
