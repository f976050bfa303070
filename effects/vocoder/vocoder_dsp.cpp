/*
 * Copies derived settings into the band coefficient arrays the block kernels read, in
 * one-lane-per-band and channel-paired layouts, then runs each block through the kernel picked for
 * the channel counts, silence and usable SIMD width. Prepare only records channel counts and
 * clears state; coefficients come solely from use.
 */
#include "vocoder_dsp.h"

#include "vocoder_kernels.h"

namespace {

constexpr int kLanes = VocoderDsp::kLanes;

void loadSections(VocoderDsp::Sections& dst, VocoderDsp::PairedSections& pairs, const BiquadSection* src) {
    // Zeroing first leaves the twelfth lane, past the eleven bands, with zero coefficients, so it
    // stays silent.
    dst = VocoderDsp::Sections{};
    for (int k = 0; k < vocoder::kBandCount; ++k) {
        dst.b0[k] = src[k].b0;
        dst.b2[k] = src[k].b2;
        dst.a1[k] = src[k].a1;
        dst.a2[k] = src[k].a2;
    }
    // Each band fills two adjacent lanes, one per channel: i = 6 and 7 both take band 3.
    for (int i = 0; i < 2 * kLanes; ++i) {
        pairs.b0[i] = dst.b0[i / 2];
        pairs.b2[i] = dst.b2[i / 2];
        pairs.a1[i] = dst.a1[i / 2];
        pairs.a2[i] = dst.a2[i / 2];
    }
}

} // namespace

bool VocoderDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    (void)sampleRateHz; // the coefficients come with the settings
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    reset();
    m_prepared = true;
    return true;
}

void VocoderDsp::reset() {
    m_phase = 0.0;
    m_latest = 0;
    m_synthesis = Synthesis{};
    for (Analysis& a : m_analysis) {
        a = Analysis{};
        // Freshly cleared states are all zero, so each channel starts flagged resting.
        a.resting = true;
    }
    restGlide();
}

void VocoderDsp::use(const VocoderSettings& settings) {
    m_settings = settings;
    loadSections(m_first, m_pairFirst, settings.first);
    loadSections(m_second, m_pairSecond, settings.second);
    for (int k = 0; k < kLanes; ++k)
        m_level[k] = k < vocoder::kBandCount ? settings.bandLevel[k] : 0.0;
    for (int i = 0; i < 2 * kLanes; ++i)
        m_pairLevel[i] = m_level[i / 2];
}

void VocoderDsp::processBlock(const float* in, float* out, int frames) {
    if (frames <= 0) return;
    static const float kSilentFrame[2] = {0.0f, 0.0f};
    const bool silent = in == nullptr;
    const RunFrames run = PickVocoderRun(m_inChannels, m_outChannels, silent, UsableSimdLevel(m_widestSimd));
    const Block b{m_first,     m_second,   m_level,     m_settings,   m_phase,    m_latest,
                  m_synthesis, m_analysis, m_pairFirst, m_pairSecond, m_pairLevel};
    // With no input the run gets a zero frame rather than nullptr.
    run(b, silent ? kSilentFrame : in, out, frames);
}
