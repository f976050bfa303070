/*
 * Drives the compressor's stream. prepare sizes the two look-ahead lines and resets the state. use
 * swaps in newly derived settings. process hands each block to the gliding base, which may cut it
 * into pieces, and then publishes the block's least gain for the meter.
 */
#include "compressor_dsp.h"
#include "stream_rate.h"

bool CompressorDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    // At 48000 Hz: trunc(48000 * 0.0048) = 230 frames per line.
    const int frames = compressor::LookaheadFrames(StreamRateHz(sampleRateHz));
    if (!m_lines[0].allocate(frames) || !m_lines[1].allocate(frames)) {
        // Frees whichever line did allocate, so false leaves nothing held.
        release();
        return false;
    }
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    m_sampleRateHz = sampleRateHz;
    reset();
    return true;
}

void CompressorDsp::reset() {
    m_lines[0].clear();
    m_lines[1].clear();
    m_smoother = BiquadState{};
    m_envelope = 0.0;
    m_gPrev = m_gs = 1.0;
    m_attack = true;
    m_coeff = m_settings.attackCoeff;
    restGlide();
}

void CompressorDsp::release() {
    m_lines[0].release();
    m_lines[1].release();
    m_reduction.store(1.0f, std::memory_order_relaxed);
}

void CompressorDsp::use(const CompressorSettings& settings) {
    m_settings = settings;
    // Keeps the smoothing direction; only its coefficient changes.
    m_coeff = m_attack ? settings.attackCoeff : settings.releaseCoeff;
}

void CompressorDsp::process(const float* in, float* out, int frames) {
    // The meter shows the block's most reduction, over every piece a move cuts it into.
    m_leastGain = 1.0;
    GlidingDsp::process(in, out, frames);
    // Unprepared or empty blocks leave the meter at its last value.
    if (prepared() && frames > 0)
        m_reduction.store(static_cast<float>(m_leastGain), std::memory_order_relaxed);
}

void CompressorDsp::processBlock(const float* in, float* out, int frames) {
    if (!prepared()) return;
    const bool avx512 = UsableSimdLevel(m_widestSimd) >= SimdLevel::Avx512;
    // Any input count other than 1 runs the stereo-input loop.
    if (m_outChannels == 2)
        m_inChannels == 1 ? runWith<1, 2>(avx512, in, out, frames) : runWith<2, 2>(avx512, in, out, frames);
    else
        m_inChannels == 1 ? runWith<1, 1>(avx512, in, out, frames) : runWith<2, 1>(avx512, in, out, frames);
}
