// The host's own WAV source: reads the data chunk of a parsed file and pushes it downstream in
// its plain format (the system's WAVE parser offers a float file as WAVE_FORMAT_EXTENSIBLE), or as
// 32-bit float where the plug-ins do not take the file's format (sample_codec.h). Its streaming thread starts
// when the filter leaves Stopped and ends at the end of the file, at the first refused sample, or when the
// filter stops.
#pragma once

#include <string>
#include <vector>

#include "non_finite.h"
#include "push_source.h"
#include "thread_clock.h"
#include "wav_file.h"

namespace zephhost {

class WavFileSource final : public PushSourceFilter {
public:
    // Opens `path` (already parsed into `layout`); null with *error on failure. One reference.
    static WavFileSource* Create(const std::wstring& path, const WavLayout& layout, std::string* error);

    // Application thread; takes the filter lock, starts or ends the streaming thread.
    STDMETHODIMP Pause() override;
    STDMETHODIMP Stop() override;

    // A read failure of the streaming thread (also reported to the graph as EC_ERRORABORT).
    std::string ReadError() const;
    // The frames delivered and the NaN or infinite samples among them (float streams; they are
    // passed on as they are). Read once the filter has stopped.
    uint64_t DeliveredFrames() const { return m_delivered; }
    const NonFiniteCount& NonFinite() const { return m_nonFinite; }
    // CPU seconds of the streaming thread from its first sample to its last, less the file reads:
    // the samples' allocation and delivery, the plug-in and the writer, which run on it
    // (thread_clock.h). Read once stopped.
    double StreamSeconds() const { return m_streamSeconds; }
    const char* StreamClock() const { return m_clock.kind(); }

private:
    WavFileSource(HRESULT* hr, const WavLayout& layout, const WAVEFORMATEX* format);
    ~WavFileSource() override;
    static DWORD WINAPI threadMain(void* self);
    void stream();
    void endThread();

    FileByteSource m_file;
    WavLayout m_layout;
    std::vector<uint8_t> m_fileBlock; // a sample's frames as the file holds them, when widened
    HANDLE m_thread = nullptr;
    volatile LONG m_stopRequested = 0;
    mutable CCritSec m_errorLock;
    std::string m_readError;
    uint64_t m_delivered = 0;
    NonFiniteCount m_nonFinite;
    const ThreadClock m_clock;
    double m_streamSeconds = 0.0;
};

// Frames per media sample of the host's sources and its preferred buffer size. Large: under Wine
// every sample costs server round trips in the system's allocators (a semaphore on each
// GetBuffer and release), which at 8192 frames cost as much as the plug-in's work.
constexpr long kSourceFramesPerSample = 32768;

} // namespace zephhost
