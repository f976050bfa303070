// The equaliser's signal processing: per output channel the cascade of the derived sections
// (paramEq_derive.h), each section's output flushed to zero below 1e-12. The history is kept by
// position, as the cascade passes values on: position k holds the last two inputs of section k,
// which are the last two outputs of section k - 1, and position count the last two outputs. It
// is cleared by prepare. When bands are switched on or off while streaming, each band that stays
// on keeps its own two inputs and outputs, and a band switched on starts from silence; until the
// cascade has passed two frames on, which the positions cannot hold, the sections run on their
// own histories. Settings in, float buffers through. No tail.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "dsp_stream.h"
#include "gliding_dsp.h"
#include "paramEq_derive.h"
#include "section_glide.h"
#include "simd/simd_level.h"

// A move of the master gain or of a band's gain, frequency or Q while audio plays takes
// kRideSeconds: each section's coefficients move on the line between its two designs (section_glide.h),
// frame by frame. Bands switched on or off apply at once.
template <> struct GlidingFields<EqSettings> {
    template <class Fields> static void visit(Fields& f) {
        f.kept(&EqSettings::sectionCount, &EqSettings::sectionBand).line(&EqSettings::sections);
    }
};

class EqDsp : public FixedDspStream<EqSettings>, public NoTail, public GlidingDsp<EqDsp, EqSettings> {
public:
    // One section passing its input through, no band on, until the first configure.
    EqDsp() : FixedDspStream<EqSettings>({44100.0, 1, {{1.0, 0.0, 0.0, 0.0, 0.0}}, {-1, -1, -1, -1}}) {}

    // Clears the histories. Allocates nothing.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    // Back to the state prepare leaves: every line, history, envelope and LFO as a new stream
    // has them and no tail, for the same rate and channels. No allocation (a flush while streaming).
    void reset();
    // A channel widened while streaming starts from channel 0's history.
    void setOutChannels(int outChannels);

    // The width hook (simd/simd_level.h): AVX and AVX-512 run the cascade skewed by bands
    // (paramEq_kernels.h), the baseline the plain loop below.
    void limitSimd(SimdLevel widest) { m_simd = UsableSimdLevel(widest); }

private:
    friend class GlidingDsp<EqDsp, EqSettings>;

    // New sections; a change of the bands that are on regroups the histories by band (above).
    void use(const EqSettings& settings);
    // `frames` interleaved frames: in has inChannels per frame (nullptr: nothing to do), out has
    // outChannels; output channel c filters input channel InputChannelOf(c, inChannels). No
    // allocation, no lock, no transcendental call. A NaN or infinite sample may give non-finite
    // output for its block; the channel starts again from silence in the next.
    void processBlock(const float* in, float* out, int frames);
    static constexpr int kPositions = eq::kBandCount + 1;
    template <int N> void runMono(const float* in, float* out, int frames);
    template <int N> void runStereo(const float* in, float* out, int frames);
    // The block through N sections (the settings' sectionCount), mono or stereo.
    template <int N> void runSections(const float* in, float* out, int frames);
    void keepHistory(int c, const double* last, const double* before, int positions);
    void regroup(const EqSettings& next);
    void runOwn(const float* in, float* out, int frames);

    // One section's own history: its last two inputs and its last two outputs.
    struct SectionHistory {
        double x1, x2, y1, y2;
    };

    // [channel][position]: the newest and the one before.
    double m_last[2][kPositions] = {};
    double m_before[2][kPositions] = {};
    // While m_ownFrames > 0 the sections run on these (the input's history stays at position 0).
    SectionHistory m_own[2][eq::kBandCount] = {};
    int m_ownFrames = 0;
    SimdLevel m_simd = MachineSimdLevel();
};
