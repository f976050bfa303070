/*
 * Builds the progress line of a run from stream position, total length and elapsed wall time,
 * estimating the time left from the rate so far.
 */
#include "progress_text.h"

#include <cmath>
#include <cstdio>

namespace zephhost {

std::string durationText(double seconds) {
    // Negative or NaN seconds give 0; 65.4 rounds to 65 and prints "1:05", and 59.6 rounds to 60
    // and so takes the minute form "1:00".
    const long s = seconds > 0.0 ? std::lround(seconds) : 0;
    char text[32];
    if (s >= 60)
        std::snprintf(text, sizeof(text), "%ld:%02ld", s / 60, s % 60);
    else
        std::snprintf(text, sizeof(text), "%ld s", s);
    return text;
}

std::string progressText(double positionSeconds, double totalSeconds, double elapsedSeconds) {
    char text[96];
    std::snprintf(text, sizeof(text), "%7.1f s / %.1f s", positionSeconds, totalSeconds);
    std::string line = text;
    // Once past the total, the percentage and estimate are dropped.
    if (positionSeconds > totalSeconds) return line + " (tail)";
    const double done = totalSeconds > 0.0 ? positionSeconds / totalSeconds : 0.0;
    std::snprintf(text, sizeof(text), "  %3d%%", int(done * 100.0));
    line += text;
    if (done > 0.0 && elapsedSeconds >= 1.0)
        line += ", " + durationText(elapsedSeconds * (1.0 - done) / done) + " left";
    return line;
}

} // namespace zephhost
