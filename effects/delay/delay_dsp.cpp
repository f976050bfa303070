#include "delay_dsp.h"

#include "denormal.h"

namespace {

constexpr double kLineFlush = 1e-9;
constexpr double kSectionFlush = 1e-12;

} // namespace

bool DelayDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    const int frames = delay::LineFrames(sampleRateHz > 0.0 ? sampleRateHz : 44100.0);
    if (!m_line[0].allocate(frames) || !m_line[1].allocate(frames)) {
        release();
        return false;
    }
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    for (auto& channel : m_state)
        for (BiquadState& st : channel)
            st = BiquadState{};
    m_tail.arm(0);
    return true;
}

void DelayDsp::release() {
    m_line[0].release();
    m_line[1].release();
}

void DelayDsp::configure(const DelaySettings& settings) {
    m_settings = settings;
    // The lines were sized for the rate given to prepare; never read beyond them.
    for (DelaySettings::Channel& ch : m_settings.channel)
        if (ch.delayFrames > m_line[0].length()) ch.delayFrames = m_line[0].length();
}

void DelayDsp::armTail() {
    const int64_t left = m_settings.channel[0].tailFrames;
    const int64_t right = m_settings.channel[1].tailFrames;
    m_tail.arm(m_outChannels == 1 ? left : (left > right ? left : right));
}

void DelayDsp::setOutChannels(int outChannels) {
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2 && m_inChannels == 1) {
        m_line[1].copyFrom(m_line[0]);
        for (int k = 0; k < 2; ++k)
            m_state[1][k] = m_state[0][k];
    }
    m_outChannels = outChannels;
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
