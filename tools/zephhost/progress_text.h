// The progress line of a long run: where the stream is, the share of the input done and the time
// left at the rate so far.
#pragma once

#include <string>

namespace zephhost {

// "1:05" from a minute on, else "12 s" (rounded to whole seconds).
std::string durationText(double seconds);

// "   12.5 s / 50.0 s   25%, 0:38 left": the time left once a second has gone; in the tail,
// "   51.0 s / 50.0 s (tail)".
std::string progressText(double positionSeconds, double totalSeconds, double elapsedSeconds);

} // namespace zephhost
