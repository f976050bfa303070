/*
 * Answers the host's program-list calls from the target's factory table. Every index is checked
 * against factoryProgramCount before the table is read, and a load goes through applyProgram like
 * any other.
 */
#include "files/program_list.h"

#include <cstring>

namespace {

constexpr int kPresetNameChars = 64; // FactoryPreset name field

bool inTable(ProgramTarget& target, int index) {
    return index >= 0 && index < target.factoryProgramCount();
}

} // namespace

HRESULT ProgramListCount(ProgramTarget& target, int* count) {
    if (!count) return E_POINTER;
    *count = target.factoryProgramCount();
    return S_OK;
}

HRESULT ProgramListName(ProgramTarget& target, int index, WCHAR* name, int length) {
    if (!inTable(target, index)) return E_INVALIDARG;
    if (!name) return E_POINTER;
    if (length < 1) return E_INVALIDARG;

    const char* ansi = target.factoryProgramName(index);
    // The name field holds at most 64 characters and need not be terminated.
    const int ansiChars = ansi ? static_cast<int>(strnlen(ansi, kPresetNameChars)) : 0;
    WCHAR wide[kPresetNameChars + 1] = {};
    // At most 64 characters are converted into a 65-element buffer. A failed conversion returns 0
    // and gives an empty name.
    const int wideChars =
        ansiChars ? MultiByteToWideChar(CP_ACP, 0, ansi, ansiChars, wide, kPresetNameChars) : 0;
    // With length 5 and a 12-character name, 4 characters are copied and name[4] terminates the
    // string.
    const int copied = wideChars < length - 1 ? wideChars : length - 1;
    memcpy(name, wide, sizeof(WCHAR) * static_cast<size_t>(copied));
    name[copied] = 0;
    return S_OK;
}

HRESULT ProgramListLoad(ProgramTarget& target, int index) {
    if (!inTable(target, index)) return E_INVALIDARG;
    const HRESULT hr = target.applyProgram(target.factoryProgram(index));
    if (SUCCEEDED(hr)) target.notifyEditors();
    return hr;
}
