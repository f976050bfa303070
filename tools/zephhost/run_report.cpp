/*
 * Implements the text and timing helpers and the Report, which either writes lines straight away
 * or keeps them until print writes them in one go.
 */
#include "run_report.h"

#include <windows.h>
#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace zephhost {

std::string textf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // vsnprintf returns the length it needed, which can exceed the buffer; clamping to 1023 keeps
    // only the bytes actually written, and a negative result gives an empty string.
    return std::string(buffer, n < 0 ? 0 : std::min<size_t>(size_t(n), sizeof(buffer) - 1));
}

int errorLine(const std::string& text) {
    std::fprintf(stderr, "zephhost: %s\n", text.c_str());
    return 1;
}

bool stderrIsTerminal() {
    // A console is a character device; output redirected to a file or pipe reports another type.
    return GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR;
}

double secondsSince(const LARGE_INTEGER& started) {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart - started.QuadPart) / double(frequency.QuadPart);
}

int Report::error(const std::string& text) {
    err("zephhost: " + text + "\n");
    return 1;
}

void Report::err(const std::string& text) {
    if (m_live)
        std::fputs(text.c_str(), stderr);
    else
        m_err += text;
}

void Report::out(const std::string& text) {
    if (m_live)
        std::fputs(text.c_str(), stdout);
    else
        m_out += text;
}

// Stdout is written and flushed before stderr, so all kept output comes before all kept errors;
// both are then emptied, so a second print adds nothing.
void Report::print() {
    std::fputs(m_out.c_str(), stdout);
    std::fflush(stdout);
    std::fputs(m_err.c_str(), stderr);
    std::fflush(stderr);
    m_out.clear();
    m_err.clear();
}

} // namespace zephhost
