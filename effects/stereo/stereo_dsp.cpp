/*
 * Runs the stereo processor's state between calls. prepare sizes the phase line, the two spatial
 * lines and one zeroed float buffer cut into three windows (phase, left, right), and reset clears
 * them. process lets the ride cut a call into blocks and apply settings between them through use,
 * which clamps the delays to the lines and precomputes the low pass's powers and centre gains.
 * processBlock copies that state into a kernel Call, runs the block routine, then keeps the moved
 * window starts and delays and advances the lines by the frames written. prepare must come first,
 * since use and processBlock read the lines' lengths.
 */
#include "stereo_dsp.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "stereo_kernels.h"
#include "stream_rate.h"

namespace {
constexpr int kStep = StereoDsp::kLowpassStep;
constexpr int kChunk = stereo_kernels::kChunk;
} // namespace

bool StereoDsp::prepare(double sampleRateHz, int inChannels, int outChannels) {
    release();
    const double fs = StreamRateHz(sampleRateHz);
    const int phaseFrames = stereo::PhaseLineFrames(fs);
    const int spatialFrames = stereo::SpatialLineFrames(fs);
    // A window holds the line's delay (at most its length) and a pass, and a step past it, from
    // a start that moves on by up to kWindowSlide frames.
    const size_t room = kChunk + kStep + stereo_kernels::kWindowSlide;
    const size_t highFloats = static_cast<size_t>(phaseFrames) + room;
    const size_t sideFloats = static_cast<size_t>(spatialFrames) + room;
    // Any failed allocation releases whatever was already allocated, so a false return leaves
    // nothing held.
    if (!m_phase.allocate(phaseFrames) || !m_spatial[0].allocate(spatialFrames) ||
        !m_spatial[1].allocate(spatialFrames)) {
        release();
        return false;
    }
    // One value-initialised (zeroed) buffer holds all three windows, laid out phase, left, right,
    // each window ending where the next begins.
    m_window.reset(new (std::nothrow) float[highFloats + 2 * sideFloats]());
    if (!m_window) {
        release();
        return false;
    }
    m_windowFloats = highFloats + 2 * sideFloats;
    m_windowBase[0] = m_window.get();
    m_windowBase[1] = m_windowBase[0] + highFloats;
    m_windowBase[2] = m_windowBase[1] + sideFloats;
    m_windowEnd[0] = m_windowBase[1];
    m_windowEnd[1] = m_windowBase[2];
    m_windowEnd[2] = m_windowBase[2] + sideFloats;
    m_inChannels = inChannels;
    m_outChannels = outChannels;
    reset();
    return true;
}

void StereoDsp::reset() {
    m_phase.clear();
    m_spatial[0].clear();
    m_spatial[1].clear();
    if (m_window) memset(m_window.get(), 0, sizeof(float) * m_windowFloats);
    memset(m_history, 0, sizeof m_history);
    // -1 matches no real delay, so the next processBlock sets loadWindows and refills the windows
    // from the cleared lines.
    m_windowDelays[0] = m_windowDelays[1] = m_windowDelays[2] = -1;
    for (int i = 0; i < 3; ++i)
        m_windowStart[i] = m_windowBase[i];
    m_tail.arm(0);
    // When the ride is at rest, its target is applied again through use, so the clamped settings
    // and m_lowpass follow it.
    if (m_ride.rest()) use(m_ride.target());
}

void StereoDsp::release() {
    m_phase.release();
    m_spatial[0].release();
    m_spatial[1].release();
    m_window.reset();
    m_windowFloats = 0;
    for (int i = 0; i < 3; ++i)
        m_windowBase[i] = m_windowEnd[i] = m_windowStart[i] = nullptr;
}

// Gains and the low pass move to t of the way; the delays jump to the target's, the old ones kept
// in fade with fadeIn = t, and fade.on only when some delay differs.
StereoSettings Blend(const StereoSettings& from, const StereoSettings& to, double t) {
    StereoSettings s = to;
    s.dryGain = Between(from.dryGain, to.dryGain, t);
    s.lowGain = Between(from.lowGain, to.lowGain, t);
    s.highGain = Between(from.highGain, to.highGain, t);
    s.sideGain[0] = Between(from.sideGain[0], to.sideGain[0], t);
    s.sideGain[1] = Between(from.sideGain[1], to.sideGain[1], t);
    s.lowpass = BlendSection(from.lowpass, to.lowpass, t);
    s.fade.on = from.phaseDelay != to.phaseDelay || from.spatialDelay[0] != to.spatialDelay[0] ||
                from.spatialDelay[1] != to.spatialDelay[1];
    s.fade.phaseDelay = from.phaseDelay;
    s.fade.spatialDelay[0] = from.spatialDelay[0];
    s.fade.spatialDelay[1] = from.spatialDelay[1];
    s.fade.fadeIn = t;
    return s;
}

// Compares only what Blend moves or fades; the rate, line lengths and tail are not looked at.
bool Glides(const StereoSettings& from, const StereoSettings& to) {
    return from.dryGain != to.dryGain || from.lowGain != to.lowGain || from.highGain != to.highGain ||
           from.sideGain[0] != to.sideGain[0] || from.sideGain[1] != to.sideGain[1] ||
           SectionsDiffer(from.lowpass, to.lowpass) || from.phaseDelay != to.phaseDelay ||
           from.spatialDelay[0] != to.spatialDelay[0] || from.spatialDelay[1] != to.spatialDelay[1];
}

void StereoDsp::configure(const StereoSettings& settings) {
    use(m_ride.jump(settings));
}

void StereoDsp::glideTo(const StereoSettings& settings) {
    use(m_ride.queue(settings, GlideFrames(kRideSeconds, settings.sampleRateHz)));
}

void StereoDsp::use(const StereoSettings& settings) {
    m_settings = settings;
    // The lines were sized for the rate given to prepare; never read beyond them.
    const int phaseMax = m_phase.length();
    // Spatial delays range 0..length - 1, as Derive makes them; a line of one frame clamps them to
    // 0.
    const int spatialMax = m_spatial[0].length() - 1;
    for (int* phase : {&m_settings.phaseDelay, &m_settings.fade.phaseDelay})
        if (*phase > phaseMax) *phase = phaseMax;
    for (int* spatial : {&m_settings.spatialDelay[0], &m_settings.spatialDelay[1],
                         &m_settings.fade.spatialDelay[0], &m_settings.fade.spatialDelay[1]})
        if (*spatial > spatialMax) *spatial = spatialMax > 0 ? spatialMax : 0;

    const double a1 = m_settings.lowpass.a1;
    // The derive step's one-pole design has b1 = b0, and its sides take opposite gains: the block
    // routine weighs x[n] + x[n-1] by b0, and takes the left side's gain for both.
    m_lowpass.b0 = m_settings.lowpass.b0;
    m_lowpass.reach[0] = a1;
    // reach[i] = a1^(2^i): for a1 = 0.5 that is 0.5, 0.25, 0.0625, 0.00390625, 0.0000152587890625.
    for (int i = 1; i <= kLowpassStages; ++i)
        m_lowpass.reach[i] = m_lowpass.reach[i - 1] * m_lowpass.reach[i - 1];
    // dry x + low g low + high g (x - low) = (dry + high g) x + (low g - high g) low.
    m_lowpass.centreOfInput = m_settings.dryGain + m_settings.highGain;
    m_lowpass.centreOfLow = m_settings.lowGain - m_settings.highGain;
}

void StereoDsp::process(const float* in, float* out, int frames) {
    m_ride.run(
        frames, [this](const StereoSettings& s) { use(s); },
        [&](int first, int n) {
            // A null input stays null for every block, so the kernel reads silence throughout.
            processBlock(in ? in + first * m_inChannels : nullptr, out + first * m_outChannels, n);
        });
}

void StereoDsp::processBlock(const float* in, float* out, int frames) {
    // An empty block leaves the lines, windows and history untouched.
    if (frames <= 0) return;
    const StereoSettings& s = m_settings;
    stereo_kernels::Call c; // every field is set below
    c.in = in;
    c.out = out;
    c.frames = frames;
    c.inChannels = m_inChannels;
    c.outChannels = m_outChannels;
    c.history = m_history;
    c.split.b0 = m_lowpass.b0;
    memcpy(c.split.reach, m_lowpass.reach, sizeof c.split.reach);
    c.split.centreOfInput = m_lowpass.centreOfInput;
    c.split.centreOfLow = m_lowpass.centreOfLow;
    // Only the left gain is passed; the kernel subtracts the same term for the right, which Derive
    // makes the negative.
    c.side = s.sideGain[0];
    c.phase = m_phase.data();
    c.phaseLength = m_phase.length();
    c.phaseWrite = m_phase.writePosition();
    // A phase delay of 0 reads the whole line back, as one of its length does.
    c.phaseDelay = s.phaseDelay > 0 ? s.phaseDelay : c.phaseLength;
    c.spatial[0] = m_spatial[0].data();
    c.spatial[1] = m_spatial[1].data();
    c.spatialLength = m_spatial[0].length();
    c.spatialWrite = m_spatial[0].writePosition();
    c.spatialDelay[0] = s.spatialDelay[0];
    c.spatialDelay[1] = s.spatialDelay[1];
    // The ride runs a move of the delays a frame a call.
    c.fade = s.fade;
    // The fade's old phase delay gets the same 0-to-length substitution, so FadeFrame's comparison
    // with c.phaseDelay stays consistent.
    if (c.fade.phaseDelay <= 0) c.fade.phaseDelay = c.phaseLength;
    for (int i = 0; i < 3; ++i) {
        c.windowBase[i] = m_windowBase[i];
        c.windowEnd[i] = m_windowEnd[i];
        c.windowStart[i] = m_windowStart[i];
    }
    // The windows are refilled only when a delay differs from the frames they hold; otherwise the
    // last call's frames carry on.
    c.loadWindows = c.phaseDelay != m_windowDelays[0] || c.spatialDelay[0] != m_windowDelays[1] ||
                    c.spatialDelay[1] != m_windowDelays[2];
    stereo_kernels::RunStereoCall(UsableSimdLevel(m_widestSimd), c);
    for (int i = 0; i < 3; ++i)
        m_windowStart[i] = c.windowStart[i];
    m_windowDelays[0] = c.phaseDelay;
    m_windowDelays[1] = c.spatialDelay[0];
    m_windowDelays[2] = c.spatialDelay[1];
    // Advances by frames modulo the length: at 44100 Hz the phase line is 221 frames, so 512
    // frames advance it 70 positions, and a whole turn advances it none.
    m_phase.advance(frames < c.phaseLength ? frames : frames % c.phaseLength);
    const int spatialFrames = frames < c.spatialLength ? frames : frames % c.spatialLength;
    m_spatial[0].advance(spatialFrames);
    m_spatial[1].advance(spatialFrames);
}
