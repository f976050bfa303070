/*
 * Manages ChorusDsp's streaming state and dispatches its block routine. prepare sizes both lines
 * as Derive does and resets; use then installs derived settings, giving every LFO the new depth
 * only when fresh after reset, and always re-aligning channel 1's LFOs to channel 0's.
 * processBlock picks the template for voice count and output channels, and runFor picks the AVX2
 * or baseline build.
 */
#include "chorus_dsp.h"
#include "stream_rate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const float kSilence[2] = {0.0f, 0.0f};

} // namespace

bool ChorusDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    // Same length as Derive's lineFrames, e.g. 13230 frames at 44.1 kHz.
    const int frames = chorus::LineFrames(StreamRateHz(sampleRateHz));
    // If the second allocation fails, release frees the first.
    if (!m_storage[0].allocate(frames) || !m_storage[1].allocate(frames)) {
        release();
        return false;
    }
    m_line[0] = m_storage[0].data();
    m_line[1] = m_storage[1].data();
    m_length = frames;
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    // Re-derives m_wide from the stored limit.
    limitSimd(m_widestSimd);
    reset();
    return true;
}

void ChorusDsp::reset() {
    for (float* line : m_line)
        if (line) std::fill(line, line + m_length, 0.0f);
    m_write = 0;
    for (auto& channel : m_channelLfo)
        for (FoldingLfo& lfo : channel)
            lfo = FoldingLfo{};
    for (FoldingLfo& lfo : m_pannedLfo)
        lfo = FoldingLfo{};
    // The next use() then renews every LFO with the new settings' depth.
    m_fresh = true;
    m_tail.arm(0);
    restGlide();
}

void ChorusDsp::release() {
    m_storage[0].release();
    m_storage[1].release();
    m_line[0] = m_line[1] = nullptr;
    m_length = 0;
    m_write = 0;
}

void ChorusDsp::attachLines(float* line0, float* line1) {
    // Ignored before prepare or for a null buffer; the own storage stays allocated.
    if (!prepared() || !line0 || !line1) return;
    m_line[0] = line0;
    m_line[1] = line1;
}

void ChorusDsp::realign() {
    for (int v = 0; v < 2; ++v)
        m_channelLfo[1][v].alignTo(m_channelLfo[0][v], m_settings.channelPhase[v], kSineFold);
}

int ChorusDsp::glideFrames(const ChorusSettings& settings) const {
    double way = 0.0;
    for (int v = 0; v < 2; ++v)
        way = std::max({way, std::fabs(settings.channelDelay[v] - m_settings.channelDelay[v]),
                        std::fabs(settings.pannedDelay[v] - m_settings.pannedDelay[v])});
    // Example: a way of 100 frames gives 3000 frames; the cap keeps the cast in int range.
    const double frames = std::min(way * chorus::kGlideFramesPerDelayFrame, 1e6);
    const int least = GlideFrames(chorus::kGlideSeconds, settings.sampleRateHz);
    return frames > least ? static_cast<int>(frames) : least;
}

void ChorusDsp::use(const ChorusSettings& settings) {
    m_settings = settings;
    if (m_fresh) {
        for (auto& channel : m_channelLfo)
            for (FoldingLfo& lfo : channel)
                lfo.renew(m_settings.modDepth);
        for (FoldingLfo& lfo : m_pannedLfo)
            lfo.renew(m_settings.modDepth);
        m_fresh = false;
    }
    // Runs on every call, so a changed lead reaches channel 1 at once.
    realign();
}

void ChorusDsp::setOutChannels(int outChannels) {
    // Only 1 or 2 are accepted; the same count changes nothing.
    if (outChannels < 1 || outChannels > 2 || outChannels == m_outChannels) return;
    if (outChannels == 2 && prepared()) {
        // A mono output wrote channel 0's line only.
        memcpy(m_line[1], m_line[0], sizeof(float) * static_cast<size_t>(m_length));
        realign();
    }
    m_outChannels = outChannels;
}

void ChorusDsp::limitSimd(SimdLevel widest) {
    m_widestSimd = widest;
    m_wide = UsableSimdLevel(widest) >= SimdLevel::Avx2;
}

// use renews only when fresh, so a move renews here on each call.
void ChorusDsp::useInMove(const ChorusSettings& settings) {
    use(settings);
    for (auto& channel : m_channelLfo)
        for (FoldingLfo& lfo : channel)
            lfo.renew(settings.modDepth);
    for (FoldingLfo& lfo : m_pannedLfo)
        lfo.renew(settings.modDepth);
}

void ChorusDsp::processBlock(const float* in, float* out, int frames) {
    if (frames <= 0) return;
    // The tail reads silence from a frame that does not advance.
    const int stride = in ? m_inChannels : 0;
    // Mono input: both channels take the single sample.
    const int offset1 = in && m_inChannels == 2 ? 1 : 0;
    if (!in) in = kSilence;
    const bool stereo = m_outChannels == 2;
    // Voice count 3 means one channel voice plus the panned pair; default takes 4.
    switch (m_settings.voiceCount) {
    case 1:
        stereo ? runFor<1, 0, 2>(in, stride, offset1, out, frames)
               : runFor<1, 0, 1>(in, stride, offset1, out, frames);
        break;
    case 2:
        stereo ? runFor<2, 0, 2>(in, stride, offset1, out, frames)
               : runFor<2, 0, 1>(in, stride, offset1, out, frames);
        break;
    case 3:
        stereo ? runFor<1, 2, 2>(in, stride, offset1, out, frames)
               : runFor<1, 2, 1>(in, stride, offset1, out, frames);
        break;
    default:
        stereo ? runFor<2, 2, 2>(in, stride, offset1, out, frames)
               : runFor<2, 2, 1>(in, stride, offset1, out, frames);
        break;
    }
}
