#include "chorus_derive.h"

#include <cmath>

#include "clamp.h"
#include "decibels.h"
#include "stream_rate.h"
#include "sweep_tail.h"

namespace chorus {

namespace {

// clang-format off
const VoiceTable kVoiceTables[kMaxVoices] = {
    // channel, panned, channel voices (rate, delay),   panned voices (rate, delay)
    {1,         0,      {{1.0, 1.0}, {0.0, 0.0}},       {{0.0, 0.0},   {0.0, 0.0}}},
    {2,         0,      {{1.1, 0.91}, {0.91, 1.1}},     {{0.0, 0.0},   {0.0, 0.0}}},
    {1,         2,      {{1.0, 1.0}, {0.0, 0.0}},       {{1.2, 0.83},  {0.83, 1.2}}},
    {2,         2,      {{1.1, 0.91}, {0.91, 1.1}},     {{1.3, 0.77},  {0.77, 1.3}}},
};
// clang-format on

} // namespace

int LineFrames(double sampleRateHz) {
    const double frames = std::ceil(sampleRateHz * 3.0 * 0.1);
    return static_cast<int>(ClampValue(frames, 2.0, static_cast<double>(1 << 24)));
}

const VoiceTable& VoicesFor(int voiceCount) {
    return kVoiceTables[ClampValue(voiceCount, 1, kMaxVoices) - 1];
}

} // namespace chorus

ChorusSettings Derive(const ChorusProgram& p, double sampleRateHz) {
    using R = ChorusRows;
    const ParamRow* rows = chorus::kRows;
    ChorusSettings s{};
    const double fs = StreamRateHz(sampleRateHz);
    s.sampleRateHz = fs;
    s.lineFrames = chorus::LineFrames(fs);
    s.voiceCount = ClampValue(p.voices, 0, chorus::kMaxVoices - 1) + 1;
    const chorus::VoiceTable& table = chorus::VoicesFor(s.voiceCount);
    s.channelVoices = table.channelVoices;
    s.pannedVoices = table.pannedVoices;

    const double g = DecibelsToGain(RowValue(rows[R::kRowGain], p.gain));
    const double mix = ClampValue(p.mix, 0.0f, 1.0f);
    const double width = ClampValue(p.width, 0.0f, 1.0f);
    s.dryGain = g * (1.0 - mix);
    const double w = g * mix / std::sqrt(static_cast<double>(s.voiceCount));
    const double theta = (1.0 - width) * 3.14159265359 * 0.25;
    const double near = w * std::cos(theta), far = w * std::sin(theta);
    const double channelGains[2][4] = {{near, far, w, w}, {far, near, w, w}};
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k)
            s.gains[c][k] = channelGains[c][k];

    const double speedHz = RowValue(rows[R::kRowSpeed], p.speed);
    const double depthPercent = RowValue(rows[R::kRowDepth], p.depth);
    const double delayMs = RowValue(rows[R::kRowDelay], p.delay);
    // (7 - 3 speed) ms at full depth: 6.625 ms at 0.125 Hz, 4 ms at 1 Hz.
    s.modDepth = (7.0 - 3.0 * speedHz) * depthPercent * fs * 1e-5;
    const double b = fs * delayMs * 0.001;
    const double omega = 6.28318530718 * speedHz / fs;
    // The lead is taken per 370 degrees: full width leads by a little less than half a period.
    const double phi = width * 180.0 * 6.28318530718 / 370.0;

    double longest = 0.0;
    for (int v = 0; v < s.channelVoices; ++v) {
        s.channelIncrement[v] = table.channel[v].rate * omega;
        s.channelDelay[v] = table.channel[v].delay * b;
        s.channelPhase[v] = phi;
        if (s.channelDelay[v] > longest) longest = s.channelDelay[v];
    }
    for (int v = 0; v < s.pannedVoices; ++v) {
        s.pannedIncrement[v] = table.panned[v].rate * omega;
        s.pannedDelay[v] = table.panned[v].delay * b;
        if (s.pannedDelay[v] > longest) longest = s.pannedDelay[v];
    }
    // The echo of the last input plays until the longest voice's deepest read has passed (no
    // feedback, so one trip); each voice's echo is at most w in a channel.
    s.tailFrames = SweptDelayTail(longest, s.modDepth, w, 0.0, fs);
    return s;
}
