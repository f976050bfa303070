#include "delay_dsp.h"

#include <cmath>

#include "decibels.h"
#include "denormal.h"

namespace {

constexpr double kLineFlush = 1e-9;
constexpr double kSectionFlush = 1e-12;

double clampRange(double v, double lo, double hi) {
    return !(v >= lo) ? lo : v > hi ? hi : v;
}

int clampMode(int32_t mode) {
    return mode < 0 ? 0 : mode > 2 ? 2 : mode;
}

} // namespace

int DelayDsp::LineFramesFor(double sampleRateHz) {
    // Clamped in floating point before the conversion, so no rate can overflow the integer.
    return static_cast<int>(clampRange(std::floor(sampleRateHz), 1.0, 1 << 30));
}

DelaySettings DeriveDelaySettings(const DelayProgram& p, double sampleRateHz) {
    using namespace delay;
    DelaySettings s{};
    const double fs = sampleRateHz > 0.0 ? sampleRateHz : 44100.0;
    s.sampleRateHz = fs;
    s.lineFrames = DelayDsp::LineFramesFor(fs);
    const double maxTail = 60.0 * fs;
    for (int c = 0; c < 2; ++c) {
        DelaySettings::Channel& ch = s.channel[c];
        const double g = DecibelsToGain(GainDb(p.gain[c]));
        const double mix = MixPercent(p.mix[c]) * 0.01;
        ch.wetGain = g * mix;
        ch.dryGain = g * (1.0 - mix);
        ch.feedbackGain = FeedbackPercent(p.feedback[c]) * 0.01;
        // At least one frame: a delay of zero would read the ring before the write and echo a
        // whole line later.
        const double frames = std::trunc(s.lineFrames * DelayMs(p.delay[c]) * 0.001);
        ch.delayFrames = static_cast<int>(clampRange(frames, 1.0, s.lineFrames));
        // Frames until the echoes fall below -60 dB of full scale; at least the delay itself while
        // the wet signal is audible, so the last echo is not cut when there is no feedback.
        double tail = 0.0;
        if (ch.wetGain > 0.001) {
            const double fb = ch.feedbackGain < 0.99 ? ch.feedbackGain : 0.99;
            tail = -std::log(1000.0 * ch.wetGain) / std::log(fb) * ch.delayFrames;
            if (!(tail > 0.0)) tail = 0.0;
            if (tail > maxTail) tail = maxTail;
            if (tail < ch.delayFrames) tail = ch.delayFrames;
        }
        ch.tailFrames = static_cast<int64_t>(tail);
    }
    s.sectionCount = 0;
    switch (clampMode(p.hpMode)) {
    case 1:
        s.sections[s.sectionCount++] = DesignHighpass1(HighpassHz(p.highpass), fs);
        break;
    case 2:
        s.sections[s.sectionCount++] = DesignHighpass2(HighpassHz(p.highpass), fs);
        break;
    }
    switch (clampMode(p.lpMode)) {
    case 1:
        s.sections[s.sectionCount++] = DesignLowpass1(LowpassKHz(p.lowpass, fs) * 1000.0, fs);
        break;
    case 2:
        s.sections[s.sectionCount++] = DesignLowpass2(LowpassKHz(p.lowpass, fs) * 1000.0, fs);
        break;
    }
    return s;
}

bool DelayDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    const int frames = LineFramesFor(sampleRateHz > 0.0 ? sampleRateHz : 44100.0);
    if (!m_line[0].allocate(frames) || !m_line[1].allocate(frames)) {
        release();
        return false;
    }
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    for (auto& channel : m_state)
        for (BiquadState& st : channel)
            st = BiquadState{};
    m_tailLeft = 0;
    return true;
}

void DelayDsp::release() {
    m_line[0].release();
    m_line[1].release();
}

void DelayDsp::configure(const DelaySettings& settings, bool updateTail) {
    m_settings = settings;
    // The lines were sized for the rate given to prepare; never read beyond them.
    for (DelaySettings::Channel& ch : m_settings.channel)
        if (ch.delayFrames > m_line[0].length()) ch.delayFrames = m_line[0].length();
    if (updateTail) resetTail();
}

void DelayDsp::resetTail() {
    const int64_t left = m_settings.channel[0].tailFrames;
    const int64_t right = m_settings.channel[1].tailFrames;
    m_tailLeft = m_outChannels == 1 ? left : (left > right ? left : right);
}

void DelayDsp::setOutChannels(int outChannels, bool updateTail) {
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2 && m_inChannels == 1) {
        m_line[1].copyFrom(m_line[0]);
        for (int k = 0; k < 2; ++k)
            m_state[1][k] = m_state[0][k];
    }
    m_outChannels = outChannels;
    if (updateTail) resetTail();
}

int DelayDsp::takeTail(int frames) {
    const int64_t n = frames < m_tailLeft ? frames : m_tailLeft;
    m_tailLeft -= n;
    return static_cast<int>(n);
}

void DelayDsp::process(const float* in, float* out, int frames) {
    const int outCh = m_outChannels;
    const int inCh = m_inChannels;
    const int sections = m_settings.sectionCount;
    for (int c = 0; c < outCh; ++c) {
        // The channels are independent, so each runs through the whole block on its own ring.
        const DelaySettings::Channel& ch = m_settings.channel[c];
        DelayLine& line = m_line[c];
        BiquadState* st = m_state[c];
        const BiquadSection* sec = m_settings.sections;
        const int inOffset = inCh == 1 ? 0 : c;
        for (int i = 0; i < frames; ++i) {
            const double x = in ? in[i * inCh + inOffset] : 0.0;
            double u = line.read(ch.delayFrames);
            for (int k = 0; k < sections; ++k)
                u = ProcessBiquad(sec[k], st[k], u, kSectionFlush);
            const double w = FlushBelow(x + ch.feedbackGain * u, kLineFlush);
            line.write(static_cast<float>(w));
            out[i * outCh + c] = static_cast<float>(ch.wetGain * u + ch.dryGain * x);
            line.advance();
        }
    }
}
