/*
 * Runs the delay frame by frame. prepare sizes the rings and resets, and configure and glideTo
 * install derived settings. While a move is under way, process walks gliding frames one at a time,
 * then hands the rest of the block to the steady loop. Every settings change clamps each delay to
 * the ring length before use. A stereo output goes to processPair, and any other output count runs
 * the one-channel loop here.
 */
#include "delay_dsp.h"

#include "channel_map.h"
#include "denormal.h"
#include "stream_rate.h"

using delay::kLineFlush;
using delay::kSectionFlush;

void DelayDsp::limitSimd(SimdLevel widest) {
    m_widestSimd = widest;
    // The AVX2 loop runs only if the usable level under this limit reaches AVX2.
    m_wide = UsableSimdLevel(widest) >= SimdLevel::Avx2;
}

bool DelayDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    // Allocation comes first, so a failure returns before the channel counts change.
    if (!allocateLines(delay::LineFrames(StreamRateHz(sampleRateHz)))) return false;
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    // Re-derives m_wide from the stored limit.
    limitSimd(m_widestSimd);
    reset();
    return true;
}

void DelayDsp::reset() {
    clearLines();
    m_tail.arm(0);
    // The glide rests on the current settings and m_streamed is cleared, so the next glideTo
    // applies at once.
    m_glide.jump(m_settings);
    m_streamed = false;
}

void DelayDsp::configure(const DelaySettings& settings) {
    m_settings = settings;
    // The lines were sized for the rate given to prepare; never read beyond them.
    for (DelaySettings::Channel& ch : m_settings.channel)
        if (ch.delayFrames > m_line[0].length()) ch.delayFrames = m_line[0].length();
    // Jumping the glide applies the settings with no crossfade.
    m_glide.jump(m_settings);
}

void DelayDsp::glideTo(const DelaySettings& settings) {
    if (!m_streamed) {
        configure(settings);
        return;
    }
    m_settings = settings;
    for (DelaySettings::Channel& ch : m_settings.channel)
        if (ch.delayFrames > m_line[0].length()) ch.delayFrames = m_line[0].length();
    m_glide.queue(m_settings, GlideFrames(kRideSeconds, m_settings.sampleRateHz));
}

void DelayDsp::armTail() {
    const int64_t left = m_settings.channel[0].tailFrames;
    const int64_t right = m_settings.channel[1].tailFrames;
    // Left 48000 and right 96000 tail frames arm 96000 for stereo and 48000 for mono.
    m_tail.arm(m_outChannels == 1 ? left : (left > right ? left : right));
}

void DelayDsp::setOutChannels(int outChannels) {
    m_outChannels = followOutChannels(m_inChannels, m_outChannels, outChannels);
}

void DelayDsp::process(const float* in, float* out, int frames) {
    // Set before any frame, so a glideTo after this call glides instead of jumping.
    m_streamed = true;
    int done = 0;
    // Frames go one by one only while the glide moves. With 100 glide frames left in a 512-frame
    // block, 100 gliding frames run, then processSteady takes 412 from offset 100.
    for (; done < frames && m_glide.moving(); ++done) {
        processGlidingFrame(in ? in + done * m_inChannels : nullptr, out + done * m_outChannels);
        m_glide.advance(1);
    }
    if (done < frames)
        processSteady(in ? in + done * m_inChannels : nullptr, out + done * m_outChannels, frames - done);
}

void DelayDsp::processGlidingFrame(const float* in, float* out) {
    const double t = m_glide.progress();
    const DelaySettings& from = m_glide.from();
    const DelaySettings& to = m_glide.target();
    for (int c = 0; c < m_outChannels; ++c) {
        const DelaySettings::Channel& a = from.channel[c];
        const DelaySettings::Channel& b = to.channel[c];
        const double x = in ? in[InputChannelOf(c, m_inChannels)] : 0.0;
        DelayLine& line = m_line[c];
        double u = line.read(b.delayFrames);
        // A changed delay is read at both points and crossfaded by t, while the feedback sections
        // always use the target's coefficients.
        if (a.delayFrames != b.delayFrames) u = Between(line.read(a.delayFrames), u, t);
        for (int k = 0; k < to.sectionCount; ++k)
            u = ProcessBiquad(to.sections[k], m_state[c][k], u, kSectionFlush);
        const double w = FlushBelow(x + Between(a.feedbackGain, b.feedbackGain, t) * u, kLineFlush);
        line.write(static_cast<float>(w));
        out[c] =
            static_cast<float>(Between(a.wetGain, b.wetGain, t) * u + Between(a.dryGain, b.dryGain, t) * x);
        line.advance();
    }
}

void DelayDsp::processSteady(const float* in, float* out, int frames) {
    if (m_outChannels == 2) {
        processPair(in, out, frames);
        return;
    }
    const int inCh = m_inChannels;
    const int sections = m_settings.sectionCount;
    const DelaySettings::Channel& ch = m_settings.channel[0];
    DelayLine& line = m_line[0];
    BiquadState* st = m_state[0];
    const BiquadSection* sec = m_settings.sections;
    for (int i = 0; i < frames; ++i) {
        // Takes the first channel of each input frame. A null input feeds silence, which is how
        // the tail runs.
        const double x = in ? in[i * inCh] : 0.0;
        double u = line.read(ch.delayFrames);
        for (int k = 0; k < sections; ++k)
            u = ProcessBiquad(sec[k], st[k], u, kSectionFlush);
        // Flushing below kLineFlush lets decaying feedback reach exact zero instead of lingering
        // as tiny values.
        const double w = FlushBelow(x + ch.feedbackGain * u, kLineFlush);
        line.write(static_cast<float>(w));
        out[i] = static_cast<float>(ch.wetGain * u + ch.dryGain * x);
        line.advance();
    }
}
