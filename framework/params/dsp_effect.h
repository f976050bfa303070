// The block routine every effect streams through, written once over the effect's own parts: its
// program record, a pure derive step and its DSP. An effect's parameter class derives from
//   DspEffect<Program, Settings, Dsp>
// and gives
//   Program   the program record (plain words, sizeof = programBytes of the descriptor);
//   Settings  Derive(const Program&, double sampleRateHz): a free function found by argument-
//             dependent lookup; pure (no lock, no allocation, no state), so it can be called from
//             tests and native tools as well as from the streaming thread;
//   Dsp       bool prepare(double sampleRateHz, int inChannels, int outChannels) (may allocate;
//                  false with nothing held when out of memory), void release(), bool prepared(),
//             void configure(const Settings&), void setOutChannels(int) (called only with a
//                  count other than outChannels()), int inChannels(),
//             int outChannels(), void process(const float* in, float* out, int frames)
//                  (in == nullptr: silence, the tail; interleaved, the input with inChannels(),
//                  the output with outChannels(), which may differ: output channel c takes input
//                  channel InputChannelOf(c, inChannels()); no allocation, no lock),
//             void reset() (back to what prepare leaves, the tail empty, without allocating),
//             and its tail: void armTail() (the tail of the current settings and channels),
//             int takeTail(int frames), int64_t tailLeft() (a TailCounter does the counting);
//             optionally void processMeasuring(const float* in, float* out, int frames,
//                  BlockPeaks* peaks): process of an input block (in != nullptr) that also gives
//                  its input's and output's peaks, so the meters need no passes of their own;
//             optionally static constexpr bool kReadsNonFiniteAsZero = true: process and
//                  processMeasuring read a NaN or infinite input sample as 0, in the output and the
//                  peaks alike (EffectParams::ReadsNonFiniteAsZero).
//             optionally void limitSimd(SimdLevel widest): the width hook of a DSP with wide
//                  builds (simd/simd_level.h; EffectParams::LimitSimd).
//             optionally void glideTo(const Settings&): the settings of a program changed while
//                  streaming, which the DSP moves to from the settings in use where a jump would
//                  click (framework/dsp/settings_glide.h); configure stays the change at once.
//
// Block contract (the filter's StartStreaming, Receive, EndOfStream and StopStreaming):
//   PrepareDsp  application thread, the filter's receive lock held, no parameter lock held. 1 or 2
//               channels each way (E_INVALIDARG otherwise; no format: 44100 Hz stereo). The only
//               place besides construction where memory is taken; E_OUTOFMEMORY with the DSP
//               released. Snapshot, derive, configure, arm the tail; the coefficients are valid.
//   Process     streaming thread, receive lock held. Never allocates, never waits on anything but
//               the parameter lock inside SnapshotProgram (taken only when the program changed,
//               held only for the copy). E_POINTER for
//               a null count or a null buffer with room; E_UNEXPECTED before PrepareDsp. Frames:
//               min(in, room) with input, min(room, tail left) in the tail call (in == nullptr).
//               A changed program (or invalid coefficients) is derived and configured before the
//               frames (a changed program handed to glideTo where the DSP has it); a change
//               during the tail does not restart it. The output channel count
//               follows the held output format. Every input block re-arms the tail, so each end of
//               stream (after a seek too) rings for the tail of the last settings. Meters: input
//               before (NaN and infinities as 0), output after the DSP. Result 0; in the tail call
//               1 once no tail remains.
//   ResetDsp    streaming thread, receive lock held (after a flush): the DSP's reset, then the
//               current program derived and configured as PrepareDsp does; no tail is left, so an
//               end of stream right after it rings for nothing. No allocation.
//   ReleaseDsp  application thread; frees what PrepareDsp took; the coefficients are invalid.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "effect_params.h"
#include "peak_scan.h"

namespace dsp_effect_detail {
template <typename Dsp, typename = void> struct MeasuresPeaks : std::false_type {};
template <typename Dsp>
struct MeasuresPeaks<Dsp, decltype(std::declval<Dsp&>().processMeasuring(static_cast<const float*>(nullptr),
                                                                         static_cast<float*>(nullptr), 0,
                                                                         static_cast<BlockPeaks*>(nullptr)))>
    : std::true_type {};
template <typename Dsp, typename = void> struct ReadsNonFiniteAsZero : std::false_type {};
template <typename Dsp>
struct ReadsNonFiniteAsZero<Dsp, std::enable_if_t<Dsp::kReadsNonFiniteAsZero>> : std::true_type {};
template <typename Dsp, typename Settings, typename = void> struct Glides : std::false_type {};
template <typename Dsp, typename Settings>
struct Glides<Dsp, Settings, decltype(std::declval<Dsp&>().glideTo(std::declval<const Settings&>()))>
    : std::true_type {};
template <typename Dsp, typename = void> struct HasSimdBuilds : std::false_type {};
template <typename Dsp>
struct HasSimdBuilds<Dsp, decltype(std::declval<Dsp&>().limitSimd(SimdLevel::Baseline))> : std::true_type {};
} // namespace dsp_effect_detail

template <typename Program, typename Settings, typename Dsp> class DspEffect : public EffectParams {
public:
    static_assert(sizeof(FactoryPreset<Program>) == kFactoryNameChars + sizeof(Program),
                  "factory record: 64 name bytes and the program, packed");
    static_assert(sizeof(Program) % 4 == 0 && sizeof(Program) <= kMaxProgramWords * 4,
                  "a program is whole 32-bit words");

    DspEffect(const PluginDescriptor& plugin, const ParamTable& table) : EffectParams(plugin, table) {}
    ~DspEffect() override { m_dsp.release(); }

    HRESULT PrepareDsp(const WAVEFORMATEX* inFormat, const WAVEFORMATEX* outFormat) override {
        const int inChannels = inFormat ? inFormat->nChannels : 2;
        const int outChannels = outFormat ? outFormat->nChannels : inChannels;
        if (inChannels < 1 || inChannels > 2 || outChannels < 1 || outChannels > 2) return E_INVALIDARG;
        m_sampleRateHz =
            inFormat && inFormat->nSamplesPerSec ? static_cast<double>(inFormat->nSamplesPerSec) : 44100.0;
        if (!m_dsp.prepare(m_sampleRateHz, inChannels, outChannels)) {
            m_dsp.release();
            return E_OUTOFMEMORY;
        }
        Program snapshot;
        SnapshotProgram(&snapshot);
        m_dsp.configure(Derive(snapshot, m_sampleRateHz));
        m_dsp.armTail();
        m_coefficientsValid.store(true, std::memory_order_relaxed);
        return S_OK;
    }

    bool ReadsNonFiniteAsZero() const override { return dsp_effect_detail::ReadsNonFiniteAsZero<Dsp>::value; }

    void LimitSimd(SimdLevel widest) override {
        if constexpr (dsp_effect_detail::HasSimdBuilds<Dsp>::value) m_dsp.limitSimd(widest);
        (void)widest;
    }

    HRESULT ResetDsp() override {
        if (!m_dsp.prepared()) return S_OK;
        m_dsp.reset();
        Program snapshot;
        SnapshotProgram(&snapshot);
        m_dsp.configure(Derive(snapshot, m_sampleRateHz));
        m_coefficientsValid.store(true, std::memory_order_relaxed);
        return S_OK;
    }

    HRESULT ReleaseDsp() override {
        m_dsp.release();
        m_coefficientsValid.store(false, std::memory_order_relaxed);
        return S_OK;
    }

    int Process(int mode, const float* in, int* inFrames, float* out, int* outFrames) override {
        (void)mode; // input blocks (0, 1) and the tail call (2) differ by `in` alone
        if (!outFrames || (in && !inFrames)) return E_POINTER;
        if (!m_dsp.prepared()) return E_UNEXPECTED;
        const int room = *outFrames > 0 ? *outFrames : 0;
        if (room > 0 && !out) return E_POINTER;

        int frames;
        if (in) {
            frames = *inFrames < room ? *inFrames : room;
            if (frames < 0) frames = 0;
        } else {
            frames = m_dsp.takeTail(room);
        }

        // The lock and the copy only when the program changed: a change made while this block
        // looks reaches the next one, gliding there where the DSP glides.
        const bool valid = m_coefficientsValid.load(std::memory_order_relaxed);
        if (IsChanged() || !valid) {
            Program snapshot;
            SnapshotProgram(&snapshot);
            if constexpr (dsp_effect_detail::Glides<Dsp, Settings>::value) {
                if (valid)
                    m_dsp.glideTo(Derive(snapshot, m_sampleRateHz));
                else
                    m_dsp.configure(Derive(snapshot, m_sampleRateHz));
            } else {
                m_dsp.configure(Derive(snapshot, m_sampleRateHz));
            }
            m_coefficientsValid.store(true, std::memory_order_relaxed);
        }
        // The filter may widen or narrow the output while streaming (the Output switch, once
        // downstream accepted the new type). An effect whose output follows its input is handed
        // the same count each way by the filter, unless downstream refused the type that would
        // follow a new input; then the counts differ and the stream goes on: the DSP reads its
        // input with inChannels() and writes its output with outChannels(), output channel c
        // taking input channel InputChannelOf(c, inChannels()) (channel_map.h).
        const WAVEFORMATEX* format = outputFormat();
        if (format && format->nChannels != m_dsp.outChannels()) m_dsp.setOutChannels(format->nChannels);
        if (in) m_dsp.armTail();

        // The meters: the framework meter row, or the effect's own input and output records
        // (interface layout B), one update each.
        if constexpr (dsp_effect_detail::MeasuresPeaks<Dsp>::value) {
            if (in) {
                BlockPeaks peaks;
                m_dsp.processMeasuring(in, out, frames, &peaks);
                MeterInputPeaks(peaks.inLeft, peaks.inRight);
                if (out) MeterOutputPeaks(peaks.outLeft, peaks.outRight);
            } else {
                m_dsp.process(in, out, frames);
                MeterOutputBlock(out, frames, m_dsp.outChannels());
            }
        } else {
            if (in) MeterInputBlock(in, frames, m_dsp.inChannels());
            m_dsp.process(in, out, frames);
            MeterOutputBlock(out, frames, m_dsp.outChannels());
        }

        if (inFrames) *inFrames = frames;
        *outFrames = frames;
        return in ? 0 : (m_dsp.tailLeft() == 0 ? 1 : 0);
    }

    // Streaming thread only (tests and benchmarks read it between blocks).
    const Dsp& dsp() const { return m_dsp; }

protected:
    // The input sample rate the DSP was prepared for (44100 before PrepareDsp).
    double dspSampleRate() const { return m_sampleRateHz; }
    Dsp& mutableDsp() { return m_dsp; }

private:
    Dsp m_dsp;
    double m_sampleRateHz = 44100.0;
};
