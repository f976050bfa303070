// Where a run's lines go: straight to stdout and stderr for a single file; kept, and printed whole
// when the file is done, for files run side by side, so that their lines do not mix.
#pragma once

#include <windows.h>
#include <atomic>
#include <cstdint>
#include <string>

namespace zephhost {

// printf into a string (up to 1023 bytes).
std::string textf(const char* format, ...);
// "zephhost: TEXT" on stderr; returns the exit code 1.
int errorLine(const std::string& text);
// True when stderr is a terminal (the progress line is redrawn in place there).
bool stderrIsTerminal();
// Seconds since a QueryPerformanceCounter reading.
double secondsSince(const LARGE_INTEGER& started);

class Report {
public:
    explicit Report(bool live) : m_live(live) {}
    bool live() const { return m_live; }
    // "zephhost: TEXT" on stderr; returns the exit code 1.
    int error(const std::string& text);
    void err(const std::string& text);
    void out(const std::string& text);
    // The kept lines, printed at once.
    void print();

    // For the many-files progress line: the input's frames and how far the output has come
    // (written by the file's thread, read by the main thread).
    std::atomic<uint64_t> inputFrames{0};
    std::atomic<uint64_t> outputFrames{0};

private:
    const bool m_live;
    std::string m_out, m_err;
};

} // namespace zephhost
