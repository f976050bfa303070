/*
 * Runs the second flanger block by block. prepare and reset set up state, use installs derived
 * settings, and processBlock picks a loop by LFO shape, by whether the shaper bends, and by
 * channel count. A mono output runs the plain loop here, and a stereo one goes to the chosen SIMD
 * build.
 */
#include "flanger2_dsp.h"

#include "denormal.h"

bool AmbrotFlangerDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    if (!m_channels.prepare(sampleRateHz, inChannels, outChannels)) return false;
    reset();
    // Re-derives the stereo build from the kept widest level, so that choice holds across prepare.
    limitSimd(m_widestSimd);
    return true;
}

void AmbrotFlangerDsp::reset() {
    m_channels.reset();
    m_lowPass[0] = m_lowPass[1] = BiquadState{};
    m_tail.arm(0);
    restGlide();
}

void AmbrotFlangerDsp::use(const AmbrotFlangerSettings& settings) {
    m_settings = settings;
    m_channels.configure(m_settings);
    // The shaper tables are renewed only when the exponent differs, so resending equal settings
    // costs nothing here.
    if (m_shaper.exponent() != m_settings.shapeExponent) {
        m_shaper.setExponent(m_settings.shapeExponent);
        m_wideShaper.setExponent(m_settings.shapeExponent);
    }
}

void AmbrotFlangerDsp::setOutChannels(int outChannels) {
    // Where the channel set-up reports a widening, channel 1 takes channel 0's low-pass history as
    // well.
    if (m_channels.setOutChannels(outChannels, m_settings)) m_lowPass[1] = m_lowPass[0];
}

template <LfoShape Shape, bool Shaped>
void AmbrotFlangerDsp::run(const float* in, float* out, int frames, int c) {
    // The channels are independent, so each runs through the whole block on its own line, LFO
    // and low pass.
    const AmbrotFlangerSettings& s = m_settings;
    const double dry = s.dryGain, wet = s.wetGain, feedback = s.feedback;
    const BiquadSection lowPass = s.lowPass;
    const PowerShaper& shaper = m_shaper;
    const int inCh = m_channels.inChannels(), outCh = m_channels.outChannels();
    // A mono input feeds every output channel from its one sample per frame.
    const int inOffset = inCh == 1 ? 0 : c;
    DelayLine& line = m_channels.line(c);
    // The LFO and low-pass state run on local copies and are written back after the block.
    FoldingLfo lfo = m_channels.lfo(c);
    BiquadState state = m_lowPass[c];
    for (int i = 0; i < frames; ++i) {
        const double x = in ? in[i * inCh + inOffset] : 0.0;
        const double y = line.readInterpolated(FlangeReadDelay<Shape>(lfo, s));
        // sign(y) |y|^e; the exponent 1 passes y as it is.
        const double z = Shaped ? shaper(y) : y;
        const double filtered = ProcessBiquad(lowPass, state, z, kLowPassFlush);
        // The filtered copy is what feeds back, so the loop recirculates through the low pass;
        // tiny sums are written as 0.
        line.write(static_cast<float>(FlushBelow(x + feedback * filtered, kLineFlush)));
        line.advance();
        out[i * outCh + c] = static_cast<float>(dry * x + wet * filtered);
    }
    m_channels.lfo(c) = lfo;
    m_lowPass[c] = state;
}

void AmbrotFlangerDsp::limitSimd(SimdLevel widest) {
    m_widestSimd = widest;
    m_simdLevel = WidestBuild(widest, {SimdLevel::Baseline, SimdLevel::Avx2, SimdLevel::Avx512});
}

template <LfoShape Shape> void AmbrotFlangerDsp::runShape(const float* in, float* out, int frames) {
    // An exponent of exactly 1 skips the shaper, which would pass y unchanged.
    const bool shaped = m_settings.shapeExponent != 1.0;
    if (m_channels.outChannels() == 2)
        shaped ? runStereoFor<Shape, true>(in, out, frames) : runStereoFor<Shape, false>(in, out, frames);
    else
        shaped ? run<Shape, true>(in, out, frames, 0) : run<Shape, false>(in, out, frames, 0);
}

void AmbrotFlangerDsp::processBlock(const float* in, float* out, int frames) {
    // Any shape other than Sine runs as Triangle.
    if (m_settings.shape == LfoShape::Sine)
        runShape<LfoShape::Sine>(in, out, frames);
    else
        runShape<LfoShape::Triangle>(in, out, frames);
}
