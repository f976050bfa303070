/*
 * Keeps the SharedDlls counts, one REG_DWORD value per file, named by the file's full path.
 * readValue sorts a value into missing, a proper count, or foreign, and every method acts on that
 * result. Each call opens the key below m_root, works on a single value and closes the key again.
 * A foreign value is never written or deleted. increment creates the key when needed; decrement
 * deletes a value instead of storing zero.
 */
#include "shared_counts.h"

namespace script {

namespace {

CountRead readValue(HKEY key, const std::wstring& path, DWORD* count) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    LONG result = RegQueryValueExW(key, path.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    // Only a missing value counts as missing; any other failure, such as a value too large for the
    // buffer, makes it foreign.
    if (result == ERROR_FILE_NOT_FOUND) return CountRead::Missing;
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(DWORD)) return CountRead::Foreign;
    *count = value;
    return CountRead::Count;
}

} // namespace

CountRead SharedCounts::read(const std::wstring& path, DWORD* count) const {
    HKEY key = nullptr;
    // A key that cannot be opened reads like a missing count.
    if (RegOpenKeyExW(m_root, kSharedDllsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return CountRead::Missing;
    CountRead result = readValue(key, path, count);
    RegCloseKey(key);
    return result;
}

bool SharedCounts::increment(const std::wstring& path, bool alreadyCounted, bool* raised) const {
    if (raised) *raised = false;
    HKEY key = nullptr;
    // Windows always has the key; a fresh Wine prefix has not, and without it no count would
    // ever be kept.
    if (RegCreateKeyExW(m_root, kSharedDllsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    DWORD count = 0;
    CountRead found = readValue(key, path, &count);
    bool ok = true;
    if (found == CountRead::Foreign) {
        ok = false;
    } else if (!(alreadyCounted && found == CountRead::Count)) {
        if (found == CountRead::Missing) count = 0;
        // Saturates at 0xFFFFFFFF instead of wrapping to 0.
        if (count != 0xFFFFFFFFu) ++count;
        ok = RegSetValueExW(key, path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                            sizeof(count)) == ERROR_SUCCESS;
        if (raised) *raised = ok;
    }
    RegCloseKey(key);
    return ok;
}

SharedCounts::Lowered SharedCounts::decrement(const std::wstring& path) const {
    HKEY key = nullptr;
    if (RegOpenKeyExW(m_root, kSharedDllsKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return Lowered::Zero; // no count at all: as a missing count, 1 lowered to 0
    // Starting at 1 makes a missing value fall into the delete branch below.
    DWORD count = 1;
    CountRead found = readValue(key, path, &count);
    Lowered result = Lowered::Zero;
    if (found == CountRead::Foreign) {
        result = Lowered::Foreign;
    } else if (found == CountRead::Missing || count <= 1) {
        // A stored 0 (left by an older setup) would wrap to 4294967295 and keep the file forever.
        RegDeleteValueW(key, path.c_str());
    } else {
        --count;
        // The write's result is not checked; Remains is reported either way, e.g. 3 lowered to 2.
        RegSetValueExW(key, path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof(count));
        result = Lowered::Remains;
    }
    RegCloseKey(key);
    return result;
}

} // namespace script
