// The host's end of the graph: what reaches the sink, written into the output WAV in the input
// file's own sample format, with the numbers of the run's summary.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "non_finite.h"
#include "sink_filter.h"
#include "wav_file.h"

namespace zephhost {

// A format in words, for messages: "24-bit stereo 44100 Hz".
std::string formatText(const WavFormat& format);
// The WavFormat of a plain 16-bit PCM or float WAVEFORMATEX.
WavFormat wavFormatOf(const WAVEFORMATEX& wf);

// Streaming thread; the counters are read by the main thread for the progress line.
class WriterConsumer final : public SampleConsumer {
public:
    // `fileSample`: the input file's sample format, which the output gets back when the audio
    // came through the graph as float in its place (sample_codec.h). `zeroNonFinite`: the audio
    // comes straight from the file (no plug-in), whose NaN and infinite samples are written as 0
    // and counted; otherwise they fail the run. `countFullScale`: 16-bit samples at full scale
    // count as clipped (a plug-in's own 16-bit output clips there).
    WriterConsumer(TempFileSink* file, SampleFormat fileSample, bool zeroNonFinite, bool countFullScale);

    HRESULT OnFormat(const WAVEFORMATEX& wf) override;
    HRESULT OnSamples(const BYTE* data, long bytes, IMediaSample* sample) override;

    bool begun() const { return m_begun; }
    // The end of the last timed sample (100 ns units): how far into the input the stream came.
    REFERENCE_TIME timedEnd() const { return m_timedEnd; }
    const NonFiniteCount& nonFinite() const { return m_nonFinite; }
    // The format written.
    const WavFormat& format() const { return m_written; }
    uint64_t frames() const { return m_frames; }
    float peak() const { return m_peak; }
    // Samples clipped at full scale on their way into the file.
    uint64_t clipped() const { return m_clipped; }
    const std::string& error() const { return m_error; }
    bool finish(std::string* error) { return m_writer.finish(error); }
    // The format when no sample arrived at all (an empty input).
    bool beginWith(const WAVEFORMATEX& wf) { return SUCCEEDED(OnFormat(wf)); }
    // What a stream of `wf` is written as.
    WavFormat writtenFormat(const WAVEFORMATEX& wf) const;

private:
    HRESULT failWith(const std::string& text);

    TempFileSink* m_file;
    const SampleFormat m_fileSample;
    const bool m_zeroNonFinite;
    const bool m_countFullScale;
    std::vector<float> m_scratch;
    std::vector<uint8_t> m_narrowed;
    NonFiniteCount m_nonFinite;
    REFERENCE_TIME m_timedEnd = 0;
    WavWriter m_writer;
    WavFormat m_stream;  // what arrives
    WavFormat m_written; // what the file holds
    bool m_begun = false;
    std::atomic<uint64_t> m_frames{0};
    float m_peak = 0.0f;
    uint64_t m_clipped = 0;
    std::string m_error;
};

} // namespace zephhost
