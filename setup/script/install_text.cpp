/*
 * Builds the texts the installation programs show: string-table entries, "%s" substitution that
 * copies its arguments literally, and the system's message for an error code.
 */
#include "install_text.h"

namespace script {

std::wstring loadText(UINT id, HMODULE module) {
    if (!module) module = GetModuleHandleW(nullptr);
    const wchar_t* text = nullptr;
    // With a buffer length of 0, LoadStringW stores a pointer to the resource text itself; that
    // text is not zero-terminated, so the returned length bounds the copy.
    int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text) return std::wstring();
    return std::wstring(text, static_cast<size_t>(length));
}

std::wstring formatText(const std::wstring& format, std::initializer_list<std::wstring> arguments) {
    std::wstring out;
    auto next = arguments.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // A "%" at the end, or before any character other than "s" or "%", is copied as it is.
        if (format[i] == L'%' && i + 1 < format.size()) {
            if (format[i + 1] == L's') {
                // A "%s" without an argument left yields nothing; surplus arguments are ignored.
                if (next != arguments.end()) out += *next++;
                ++i;
                continue;
            }
            if (format[i + 1] == L'%') {
                out += L'%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

std::wstring systemMessage(DWORD code) {
    wchar_t buffer[257] = {};
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  0, buffer, 256, nullptr);
    std::wstring text(buffer, length);
    if (!text.empty() && text.back() == L'\n') text.pop_back();
    if (!text.empty() && text.back() == L'\r') text.pop_back();
    return text;
}

} // namespace script
