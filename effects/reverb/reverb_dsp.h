// The reverb's signal processing: per channel eight early taps on the unfiltered input, a feed
// filter into four feedback combs shared by both channels (a bass and a treble shelf in each
// loop), per output channel an all-pass diffuser on its combs' sum plus its early reflections
// through an output filter, a short cross-feed for a stereo output, then the dry signal. Settings
// in (reverb_derive.h), float buffers through.
#pragma once

#include <cstdint>

#include "biquad.h"
#include "delay_line.h"
#include "dsp_stream.h"
#include "gliding_dsp.h"
#include "reverb_derive.h"
#include "section_glide.h"
#include "simd/simd_level.h"

// A move of the Gain, the Mix or a tone while audio plays takes kRideSeconds: the gains glide and
// the sections' coefficients move on the line between their designs (section_glide.h).
template <> struct GlidingFields<ReverbSettings> {
    template <class Fields> static void visit(Fields& f) {
        f.line(&ReverbSettings::dryGain, &ReverbSettings::feed, &ReverbSettings::output,
               &ReverbSettings::bass, &ReverbSettings::treble);
        f.in(&ReverbSettings::taps).line(&ReverbSettings::Tap::gain);
    }
};

class ReverbDsp : public RingingDspStream<ReverbSettings>, public GlidingDsp<ReverbDsp, ReverbSettings> {
public:
    // Streaming set-up: allocates and clears every line for `sampleRateHz` and the channel counts
    // (1 or 2). False, with nothing held, when out of memory.
    bool prepare(double sampleRateHz, int inChannels, int outChannels);
    void release();
    // Back to the state prepare leaves: every line, history, envelope and LFO as a new stream
    // has them and no tail, for the same rate and channels. No allocation (a flush while streaming).
    void reset();
    bool prepared() const { return m_early[0].allocated(); }
    // Follows a change of the output channel count while streaming (the Output switch). Widening
    // gives the right channel the left one's diffuser and output-filter state and starts the
    // cross-feed from silence.
    void setOutChannels(int outChannels);

    // The width hook (simd/simd_level.h): the kernel has a baseline and an AVX2 build, which give
    // the same output bit for bit.
    void limitSimd(SimdLevel widest);

    // Four doubles side by side in memory (the lanes of the block routine's sections).
    struct Lanes {
        double v[4];
    };
    // Four second-order sections, lane by lane, and their direct-form I histories.
    struct SectionLanes {
        Lanes b0, b1, b2, a1, a2;
    };
    struct HistoryLanes {
        Lanes x1, x2, y1, y2;
    };

private:
    friend class GlidingDsp<ReverbDsp, ReverbSettings>;

    // New coefficients; the lines, histories and the tail counter are left as they are.
    void use(const ReverbSettings& settings);
    // `frames` interleaved frames: in has inChannels per frame (nullptr = silence, the tail),
    // out has outChannels. No allocation, no lock, no transcendental call.
    void processBlock(const float* in, float* out, int frames);
    template <bool Stereo> void run(const float* in, float* out, int frames);

    // The sections run four at a time: the front lanes are the feed filter and the two output
    // filters (the fourth is empty), the comb lanes combs 0-3. A treble section's input is its
    // comb's bass output, so its input history is the bass section's output history.
    SectionLanes m_frontSections{};
    SectionLanes m_bassSections{};
    SectionLanes m_trebleSections{};
    HistoryLanes m_front{};
    HistoryLanes m_bass{};
    Lanes m_trebleY1{}, m_trebleY2{};
    bool m_wide = false; // the AVX2 kernel runs
    SimdLevel m_widestSimd = SimdLevel::Avx512;

    DelayLine m_early[2];
    DelayLine m_comb[reverb::kCombs];
    DelayLine m_diffuser[2];
    DelayLine m_cross[2];
};
