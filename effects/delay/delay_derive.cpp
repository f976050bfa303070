#include "delay_derive.h"

#include <cmath>

#include "clamp.h"
#include "decibels.h"
#include "stream_rate.h"
#include "tempo_grid.h"
#include "tone_rows.h"

namespace delay {

int LineFrames(double sampleRateHz) {
    // Clamped in floating point before the conversion, so no rate can overflow the integer.
    return static_cast<int>(ClampValue(std::floor(sampleRateHz), 1.0, static_cast<double>(1 << 30)));
}

double DelayMs(float delay) {
    const double ms = DisplayValue(kRows[DelayRows::kRowDelay], delay);
    return ms >= 0.1 ? ms : 0.1;
}

int NoteDivision(float division) {
    return static_cast<int>(RowValue(kRows[DelayRows::kRowDivision], division));
}

double LowpassKHz(float lowpass, double sampleRateHz) {
    return ToneLowpassKHz<DelayRows>(kRows, lowpass, sampleRateHz);
}

double SnapToNotes(float delaySeconds, int division, float tempo) {
    return tempo_grid::SnapToGrid(delaySeconds, division, tempo);
}

} // namespace delay

DelaySettings Derive(const DelayProgram& p, double sampleRateHz) {
    using R = DelayRows;
    const ParamRow* rows = delay::kRows;
    DelaySettings s{};
    const double fs = StreamRateHz(sampleRateHz);
    s.sampleRateHz = fs;
    s.lineFrames = delay::LineFrames(fs);
    const double maxTail = 60.0 * fs;
    for (int c = 0; c < 2; ++c) {
        DelaySettings::Channel& ch = s.channel[c];
        const double g = DecibelsToGain(RowValue(rows[R::kRowGain], p.gain[c]));
        const double mix = RowValue(rows[R::kRowMix], p.mix[c]) * 0.01;
        ch.wetGain = g * mix;
        ch.dryGain = g * (1.0 - mix);
        ch.feedbackGain = RowValue(rows[R::kRowFeedback], p.feedback[c]) * 0.01;
        // At least one frame: a delay of zero would read the ring before the write and echo a
        // whole line later.
        const double frames = std::trunc(s.lineFrames * delay::DelayMs(p.delay[c]) * 0.001);
        ch.delayFrames = static_cast<int>(ClampValue(frames, 1.0, static_cast<double>(s.lineFrames)));
        // Frames until the echoes fall below -60 dB of full scale; at least the delay itself while
        // the wet signal is audible, so the last echo is not cut when there is no feedback.
        double tail = 0.0;
        if (ch.wetGain > 0.001) {
            const double fb = ch.feedbackGain < 0.99 ? ch.feedbackGain : 0.99;
            tail = -std::log(1000.0 * ch.wetGain) / std::log(fb) * ch.delayFrames;
            if (!(tail > 0.0)) tail = 0.0;
            if (tail > maxTail) tail = maxTail;
            if (tail < ch.delayFrames) tail = ch.delayFrames;
        }
        ch.tailFrames = static_cast<int64_t>(tail);
    }
    s.sectionCount = ToneSectionsOfProgram<R>(rows, p, fs, s.sections);
    return s;
}
