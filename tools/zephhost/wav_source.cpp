/*
 * A DirectShow push source that streams the data chunk of a parsed WAV file downstream on its own
 * thread. Create builds the output media type from the layout, widened where streamSampleOf
 * changes the sample. It then opens the file and sizes a staging block when widening. Pause starts
 * the thread when the filter leaves Stopped with its output connected. Stop sets the stop flag,
 * stops the base filter and joins the thread. stream reads up to kSourceFramesPerSample frames
 * into each media sample, widens them if needed, counts non-finite floats, stamps the times and
 * delivers until the end, a refused sample or a stop; read errors are kept under m_errorLock for
 * ReadError.
 */
#include "wav_source.h"

#include <new>

#include "com_ref.h"
#include "sample_codec.h"

namespace zephhost {

WavFileSource* WavFileSource::Create(const std::wstring& path, const WavLayout& layout, std::string* error) {
    WavFormat stream = layout.format;
    // The media type describes the samples as delivered; they differ from the file's only when
    // streamSampleOf changes the sample.
    stream.sample = streamSampleOf(layout.format.sample);
    const WAVEFORMATEX format = waveFormatOf(stream);
    HRESULT hr = S_OK;
    auto* made = new (std::nothrow) WavFileSource(&hr, layout, &format);
    if (!made) {
        *error = "out of memory";
        return nullptr;
    }
    auto* source = HeldFilter(made, hr);
    if (!source) {
        *error = "cannot create the WAV source";
        return nullptr;
    }
    // On a failed open, the one reference Create would have returned is dropped, and *error keeps
    // the open's own sentence.
    if (!source->m_file.open(path.c_str(), error)) {
        source->NonDelegatingRelease();
        return nullptr;
    }
    // A format the plug-ins do not take is read here and widened into the sample.
    if (stream.sample != layout.format.sample)
        source->m_fileBlock.resize(size_t(kSourceFramesPerSample) * layout.format.blockAlign());
    return source;
}

WavFileSource::WavFileSource(HRESULT* hr, const WavLayout& layout, const WAVEFORMATEX* format)
    : PushSourceFilter(hr, format, kSourceFramesPerSample * format->nBlockAlign, 4), m_layout(layout) {}

WavFileSource::~WavFileSource() {
    // Joins the streaming thread before the members it reads are destroyed.
    endThread();
}

STDMETHODIMP WavFileSource::Pause() {
    CAutoLock lock(&m_filterLock);
    // Read before the base Pause changes the state, so only a move out of Stopped starts a thread.
    const bool wasStopped = IsStopped();
    HRESULT hr = PushSourceFilter::Pause();
    if (SUCCEEDED(hr) && wasStopped && !m_thread && IsOutputConnected()) {
        // Cleared before the thread starts, so a flag left by an earlier Stop does not end this
        // run at once.
        m_stopRequested = 0;
        m_thread = CreateThread(nullptr, 0, threadMain, this, 0, nullptr);
        if (!m_thread) return HRESULT_FROM_WIN32(GetLastError());
    }
    return hr;
}

STDMETHODIMP WavFileSource::Stop() {
    // Set before the base Stop, so the loop stops asking for samples once its wait for a buffer is
    // freed.
    InterlockedExchange(&m_stopRequested, 1);
    // Stopping decommits the allocator, which frees a thread waiting for a buffer.
    HRESULT hr = PushSourceFilter::Stop();
    endThread();
    return hr;
}

void WavFileSource::endThread() {
    if (!m_thread) return;
    InterlockedExchange(&m_stopRequested, 1);
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
    m_thread = nullptr;
}

std::string WavFileSource::ReadError() const {
    CAutoLock lock(&m_errorLock);
    return m_readError;
}

DWORD WINAPI WavFileSource::threadMain(void* self) {
    static_cast<WavFileSource*>(self)->stream();
    return 0;
}

void WavFileSource::stream() {
    const long frameBytes = m_layout.format.blockAlign();
    const int channels = m_layout.format.channels;
    const bool widened = !m_fileBlock.empty();
    // For example, stereo 24-bit reads 6 bytes a frame from the file but delivers 8 bytes of
    // float.
    const long streamFrameBytes = widened ? long(sizeof(float)) * channels : frameBytes;
    const double rate = m_layout.format.sampleRate;
    // Times are in 100 ns units: 48000 frames at 48000 Hz give 10000000.
    DeliverNewSegment(0, REFERENCE_TIME(m_layout.frames * 1e7 / rate));
    uint64_t frame = 0;
    bool first = true;
    // Only float streams are scanned for NaN or infinity; widened streams are float by
    // construction.
    const bool isFloat = m_layout.format.sample == SampleFormat::Float32 || widened;
    m_delivered = 0;
    m_nonFinite = NonFiniteCount();
    // Everything of the loop but the file reads, which cost the same whatever runs downstream.
    m_streamSeconds = 0.0;
    double reading = 0.0;
    const double begin = m_clock.now();
    while (!m_stopRequested && frame < m_layout.frames) {
        const uint64_t left = m_layout.frames - frame;
        // The last sample takes the remainder: 70000 frames go out as 32768, 32768 and 4464.
        const long frames = long(left < uint64_t(kSourceFramesPerSample) ? left : kSourceFramesPerSample);
        // Read straight into the sample that goes downstream.
        ComRef<IMediaSample> sample;
        BYTE* buffer = nullptr;
        if (GetEmptySample(sample.out(), &buffer) != S_OK) return; // stopped: the graph knows why
        std::string error;
        // A buffer smaller than the frames would be overrun, so the read is skipped and the error
        // is reported like a read failure.
        if (sample->GetSize() < frames * streamFrameBytes)
            error = "internal error: the sample buffer is too small";
        const double readStart = m_clock.now();
        const bool read = error.empty() && m_file.readAt(m_layout.dataOffset + frame * frameBytes,
                                                         widened ? m_fileBlock.data() : buffer,
                                                         size_t(frames) * frameBytes, &error);
        // The read time is kept apart and taken off m_streamSeconds.
        reading += m_clock.now() - readStart;
        if (read && widened)
            widenToFloat(m_layout.format.sample, m_fileBlock.data(), reinterpret_cast<float*>(buffer),
                         size_t(frames) * channels);
        // The sentence is stored under the lock before the graph is told, so ReadError has it by
        // the time the abort is seen; no end of stream follows.
        if (!read) {
            {
                CAutoLock lock(&m_errorLock);
                m_readError = error;
            }
            NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
            return;
        }
        if (isFloat)
            m_nonFinite.scan(reinterpret_cast<float*>(buffer), size_t(frames) * channels, channels, frame,
                             false);
        // Times come from the absolute frame index, so rounding does not build up over samples.
        const REFERENCE_TIME start = REFERENCE_TIME(frame * 1e7 / rate);
        const REFERENCE_TIME stop = REFERENCE_TIME((frame + frames) * 1e7 / rate);
        const HRESULT hr = DeliverFilled(sample.get(), frames * streamFrameBytes, first, &start, &stop);
        if (hr != S_OK) return; // stopped, flushing or refused downstream: the graph knows why
        first = false;
        frame += uint64_t(frames);
        m_delivered = frame;
        sample.reset(); // released before the clock is read
        m_streamSeconds = m_clock.now() - begin - reading;
    }
    // A stopped run ends without end of stream; a run that reached the last frame sends it.
    if (!m_stopRequested) DeliverEndOfStream();
}

} // namespace zephhost
