// Texts of the installation programs: string-table entries of the running program, filled
// with "%s" arguments, and the system's messages for error codes.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

namespace script {

// Entry `id` of the string table of `module` (the program itself by default); empty when missing.
std::wstring loadText(UINT id, HMODULE module = nullptr);

// Fills each "%s" of `format` with the next argument, in order ("%%" gives "%"); arguments are
// never read as formats themselves, so a product name with "%" in it is shown as it is.
std::wstring formatText(const std::wstring& format, std::initializer_list<std::wstring> arguments);

// The system's message for `code`, at most 256 characters, with one trailing line feed and then
// one trailing carriage return removed.
std::wstring systemMessage(DWORD code);

} // namespace script
