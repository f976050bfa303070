// A fader ridden through a timed pass, so that a plug-in whose DSP glides a ridden setting glides
// all the time: every kRideFrames frames of input the benchmark writes the program again with word
// 0 (every plug-in's Gain, 0..1) one small step away from where it stood and, the next time, back.
// The glide takes 20 ms (882 frames at 44.1 kHz), longer than the spacing, so each move starts
// before the last has ended. Written with a zero step, the same program goes in unchanged: the
// cost of the writes alone.
#pragma once

#include <windows.h>
#include <strmif.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "params/ieffect_params.h"

namespace zephhost {

class GainRide {
public:
    // Frames of input between two writes of the program.
    static constexpr long kRideFrames = 512;
    // A small fader step of a 0..1 gain word: 0.3 dB of its 30 dB.
    static constexpr float kStep = 0.01f;

    GainRide() = default;
    GainRide(const GainRide&) = delete;
    GainRide& operator=(const GainRide&) = delete;
    ~GainRide() {
        if (m_params) m_params->Release();
    }

    // Reads the filter's current program; `step` 0 writes it back unchanged. False with *why when
    // the filter offers no parameter interface.
    bool begin(IBaseFilter* filter, REFIID paramsIid, float step, std::string* why) {
        HRESULT hr = filter->QueryInterface(paramsIid, reinterpret_cast<void**>(&m_params));
        if (SUCCEEDED(hr) && m_params) hr = m_params->GetProgram(m_record);
        if (FAILED(hr) || !m_params) {
            *why = "offers no parameter interface to ride";
            return false;
        }
        std::memcpy(&m_gain, m_record, sizeof m_gain);
        // A step toward the middle, so the clamp to 0..1 never swallows it.
        m_step = m_gain > 0.5f ? -step : step;
        return true;
    }

    // Before the block of `blockFrames` that starts at input frame `frame`: the program written
    // when the block holds a write point (a multiple of kRideFrames).
    void beforeBlock(size_t frame, long blockFrames) {
        const size_t next = (frame + kRideFrames - 1) / kRideFrames * kRideFrames;
        if (!m_params || next >= frame + size_t(blockFrames)) return;
        m_away = !m_away;
        const float gain = m_away ? m_gain + m_step : m_gain;
        std::memcpy(m_record, &gain, sizeof gain);
        m_params->SetProgram(m_record);
    }

private:
    IEffectParamsA* m_params = nullptr; // GetProgram and SetProgram lead every layout
    alignas(8) uint8_t m_record[1024] = {};
    float m_gain = 0.0f;
    float m_step = 0.0f;
    bool m_away = false;
};

} // namespace zephhost
