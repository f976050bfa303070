// Shared-use counts of files placed in the Windows and System folders: REG_DWORD values named by
// the file's full path under "Software\Microsoft\Windows\CurrentVersion\SharedDlls" of the
// machine root, the number of installations that use the file.
#pragma once

#include <windows.h>

#include <string>

namespace script {

constexpr wchar_t kSharedDllsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";

enum class CountRead {
    Missing, // no value
    Count,   // a REG_DWORD value
    Foreign, // a value of another type or size: not ours to change
};

class SharedCounts {
public:
    // `machineRoot` is HKEY_LOCAL_MACHINE, or a test key standing in for it.
    explicit SharedCounts(HKEY machineRoot) : m_root(machineRoot) {}

    CountRead read(const std::wstring& path, DWORD* count) const;

    // Raises the count by one (from 0 when missing), or leaves it when `alreadyCounted`: the
    // previous installation this one replaces counted the file already. The key is created when
    // missing. A foreign value is left alone. False when nothing could be written; `raised`
    // (optional) tells whether the count went up.
    bool increment(const std::wstring& path, bool alreadyCounted, bool* raised = nullptr) const;

    enum class Lowered {
        Zero,    // the count reached zero: the value is gone, nobody uses the file any more
        Remains, // other installations still use the file
        Foreign, // the value is not a count: left alone, the file is to be kept
    };
    // Lowers the count; a missing count, and a stored 0, read as 1.
    Lowered decrement(const std::wstring& path) const;

private:
    HKEY m_root;
};

} // namespace script
