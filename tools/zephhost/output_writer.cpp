/*
 * Takes the graph's output stream and writes it to a WAV file through WavWriter. OnFormat fixes
 * the stream format on its first call and starts the file. OnSamples then checks each buffer,
 * tracks the peak, full-scale samples, non-finite samples and the latest sample end time, and
 * writes the buffer. When the plug-ins cannot take the file's sample format, float data is
 * narrowed to that format. Errors are kept as text in m_error and returned as failing HRESULTs.
 */
#include "output_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sample_codec.h"
#include "wav_source.h"

namespace zephhost {

// Any channel count other than 1 is named stereo.
std::string formatText(const WavFormat& format) {
    char text[96];
    std::snprintf(text, sizeof(text), "%s %s %lu Hz", sampleFormatInfo(format.sample).name,
                  format.channels == 1 ? "mono" : "stereo", static_cast<unsigned long>(format.sampleRate));
    return text;
}

WavFormat wavFormatOf(const WAVEFORMATEX& wf) {
    WavFormat format;
    const bool isFloat = wf.wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
    // An unknown bit depth falls back to 32-bit float for the float tag and to 16-bit PCM
    // otherwise.
    if (!sampleFormatOfBits(isFloat, wf.wBitsPerSample, &format.sample))
        format.sample = isFloat ? SampleFormat::Float32 : SampleFormat::Pcm16;
    format.channels = wf.nChannels;
    format.sampleRate = wf.nSamplesPerSec;
    return format;
}

WriterConsumer::WriterConsumer(TempFileSink* file, SampleFormat fileSample, bool zeroNonFinite,
                               bool countFullScale)
    : m_file(file), m_fileSample(fileSample), m_zeroNonFinite(zeroNonFinite),
      m_countFullScale(countFullScale) {
    // Room for the source's samples of the widest format in stereo, so that the streaming thread
    // allocates only for an upstream that sends larger ones.
    if (!pluginsTake(fileSample)) m_narrowed.resize(size_t(kSourceFramesPerSample) * 2 * 8);
}

// A float stream is written in the constructor's file format whenever pluginsTake rejects that
// format.
WavFormat WriterConsumer::writtenFormat(const WAVEFORMATEX& wf) const {
    WavFormat format = wavFormatOf(wf);
    if (format.sample == SampleFormat::Float32 && !pluginsTake(m_fileSample)) format.sample = m_fileSample;
    return format;
}

HRESULT WriterConsumer::OnFormat(const WAVEFORMATEX& wf) {
    const WavFormat stream = wavFormatOf(wf);
    // Later calls may only repeat the same format, and any change fails the stream.
    if (m_begun) {
        if (stream.sample == m_stream.sample && stream.channels == m_stream.channels &&
            stream.sampleRate == m_stream.sampleRate)
            return S_OK;
        return failWith("the plug-in changed its output format during the stream (" + formatText(stream) +
                        ")");
    }
    m_stream = stream;
    m_written = writtenFormat(wf);
    // On failure m_begun stays false and m_error holds the writer's text.
    if (!m_writer.begin(m_file, m_written, &m_error)) return E_FAIL;
    m_begun = true;
    return S_OK;
}

HRESULT WriterConsumer::OnSamples(const BYTE* data, long bytes, IMediaSample* sample) {
    const long frameBytes = m_stream.blockAlign();
    // For example, a 10-byte buffer of 16-bit stereo, whose frames are 4 bytes, is refused.
    if (bytes % frameBytes != 0)
        return failWith("a sample of " + std::to_string(bytes) + " bytes is not whole frames");
    REFERENCE_TIME start = 0, stop = 0;
    // Keeps the largest stop time seen rather than the last one, so an out-of-order sample cannot
    // shrink it.
    if (sample && SUCCEEDED(sample->GetTime(&start, &stop)) && stop > m_timedEnd) m_timedEnd = stop;
    // The incoming buffer is const, so non-finite samples are zeroed in a copy. m_frames supplies
    // the block's first frame for the count.
    if (m_zeroNonFinite && m_stream.sample == SampleFormat::Float32) {
        const auto* s = reinterpret_cast<const float*>(data);
        const size_t count = size_t(bytes) / 4;
        if (anyNonFinite(s, count)) {
            m_scratch.assign(s, s + count);
            m_nonFinite.scan(m_scratch.data(), count, m_stream.channels, m_frames, true);
            data = reinterpret_cast<const BYTE*>(m_scratch.data());
        }
    }
    // The peak and the frame count are stored only after the write succeeds.
    float peak = m_peak;
    const BYTE* out = data;
    size_t outBytes = size_t(bytes);
    if (m_stream.sample == SampleFormat::Pcm16) {
        const auto* s = reinterpret_cast<const int16_t*>(data);
        uint64_t atFullScale = 0;
        for (long i = 0; i < bytes / 2; ++i) {
            // Scaled by 1/32768, so -32768 gives a peak of 1.0.
            peak = std::max(peak, std::fabs(s[i] / 32768.0f));
            atFullScale += s[i] == 32767 || s[i] == -32768;
        }
        if (m_countFullScale) m_clipped += atFullScale;
    } else {
        const auto* s = reinterpret_cast<const float*>(data);
        const size_t count = size_t(bytes) / 4;
        // With zeroing on, a float buffer has no non-finite samples left by this point, so this
        // fails only when zeroing is off.
        if (anyNonFinite(s, count)) return failWith("the plug-in produced a non-finite sample");
        peak = peakOf(s, count, peak);
        if (m_written.sample != SampleFormat::Float32) {
            outBytes = count * size_t(m_written.bytesPerSample());
            // The buffer only grows, and the constructor's sizing keeps this rare.
            if (m_narrowed.size() < outBytes) m_narrowed.resize(outBytes);
            // narrowFromFloat's count is added as clipped samples whether or not m_countFullScale
            // is set.
            m_clipped += narrowFromFloat(m_written.sample, s, m_narrowed.data(), count);
            out = m_narrowed.data();
        }
    }
    // A write failure returns ERROR_WRITE_FAULT, with the writer's text left in m_error.
    if (!m_writer.writeFrames(out, outBytes, &m_error)) return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
    m_peak = peak;
    // Counts stream frames, whatever size they take in the file.
    m_frames += uint64_t(bytes / frameBytes);
    return S_OK;
}

HRESULT WriterConsumer::failWith(const std::string& text) {
    m_error = text;
    return E_FAIL;
}

} // namespace zephhost
