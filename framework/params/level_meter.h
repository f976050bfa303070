// The level of one side of an effect (its input or its output): left and right levels and a peak
// hold, linear amplitude (1.0 = full scale). The streaming thread writes it once per block from
// interleaved samples; a page's timer reads it without any lock. Every value is one 32-bit float in
// a relaxed atomic, so a reader sees the last block's value or the one before, never a torn one.
//
// Two forms of the block update:
//   PerBlock       every block measures from 0: the levels are the last block's peaks;
//   SinceLastRead  a block continues from the held levels unless they were read since the last
//                  block, so a page polling every 20 ms sees the peak of everything since its
//                  previous poll, and without polling the levels rise to the running peak.
// A read (readLevel) marks the record as read; in the per-block form the mark changes nothing.
// The peak hold keeps the largest level since its last reset in both forms.
#pragma once

#include <atomic>
#include <cstdint>

#include "peak_scan.h"

enum class MeterForm : uint8_t { PerBlock, SinceLastRead };

class LevelMeter {
public:
    // Streaming thread. Mono gives both levels the block's largest magnitude; with two or more
    // channels the first two are measured. NaN samples leave a level unchanged; with
    // nonFiniteAsZero infinities do too (ScanPeaks).
    void update(const float* samples, int frames, int channels, MeterForm form,
                bool nonFiniteAsZero = false) {
        float left = 0.0f, right = 0.0f;
        if (channels >= 1) ScanPeaks(samples, frames, channels, &left, &right, nonFiniteAsZero);
        if (channels == 1) right = left;
        updatePeaks(left, right, form);
    }

    // The same update from the block's peaks (its largest magnitudes, from 0, never NaN), where the
    // block routine measured them on its way: the levels come out as update gives them.
    void updatePeaks(float blockLeft, float blockRight, MeterForm form) {
        // A plain load, and a store only when a read left the mark: a read between the two is of
        // the levels before this block, which starts from 0 all the same.
        const bool read = m_read.load(std::memory_order_relaxed);
        if (read) m_read.store(false, std::memory_order_relaxed);
        const bool fromZero = form == MeterForm::PerBlock || read;
        const float left =
            fromZero ? blockLeft : larger(m_level[0].load(std::memory_order_relaxed), blockLeft);
        const float right =
            fromZero ? blockRight : larger(m_level[1].load(std::memory_order_relaxed), blockRight);
        m_level[0].store(left, std::memory_order_relaxed);
        m_level[1].store(right, std::memory_order_relaxed);
        const float peak = larger(m_peakHold.load(std::memory_order_relaxed), larger(left, right));
        m_peakHold.store(peak, std::memory_order_relaxed);
    }

    // Any thread. `channel` 0 (left) or 1 (right); the caller checks it.
    float level(int channel) const { return m_level[channel].load(std::memory_order_relaxed); }
    // The level, and the record marked as read (the next since-the-last-read block starts from 0).
    float readLevel(int channel) {
        const float v = level(channel);
        m_read.store(true, std::memory_order_relaxed);
        return v;
    }
    float peakHold() const { return m_peakHold.load(std::memory_order_relaxed); }
    void resetPeakHold() { m_peakHold.store(0.0f, std::memory_order_relaxed); }

private:
    static float larger(float a, float b) { return b > a ? b : a; }

    std::atomic<float> m_level[2] = {{0.0f}, {0.0f}};
    std::atomic<float> m_peakHold{0.0f};
    std::atomic<bool> m_read{false};
};
