/*
 * Keeps one undo action per change in m_undo, in the order the changes happen, so that rollBack
 * can run them newest first and keep can drop them. Before a file is overwritten, a copy goes into
 * a folder under the temp path that belongs to this process. A file that was missing is marked as
 * made by the run. m_seen makes sure each path is noted only once, so the state before its first
 * change is the one put back. keep deletes the copies and their folder, except any copy that a
 * failed restore still needs.
 */
#include "install_journal.h"

#include "install_script.h"
#include "shared_counts.h"

namespace setup {

namespace {

// Compares each entry through script::sameFilePath, not with string equality, so two spellings of
// one file match.
bool contains(const std::vector<std::wstring>& paths, const std::wstring& path) {
    for (const auto& p : paths)
        if (script::sameFilePath(p, path)) return true;
    return false;
}

} // namespace

// A journal that was never rolled back counts as standing: no undo action runs, and only the
// copies are deleted.
InstallJournal::~InstallJournal() {
    keep();
}

void InstallJournal::folderCreated(const std::wstring& folder) {
    // Fails, and so stays, when something else has come into it.
    m_undo.push_back([folder] { RemoveDirectoryW(folder.c_str()); });
}

// The folder is made once and then cached. It tries suffixes 0 to 99, for example
// "<temp>ZephSetup-1234-0", and moves to the next only when the name is taken. Any other error, or
// a temp path that does not fit, gives an empty result.
std::wstring InstallJournal::asideFolder() {
    if (!m_asideFolder.empty()) return m_asideFolder;
    wchar_t temp[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring base = std::wstring(temp) + L"ZephSetup-" + std::to_wstring(GetCurrentProcessId());
    for (int i = 0; i < 100; ++i) {
        std::wstring folder = base + L"-" + std::to_wstring(i);
        if (CreateDirectoryW(folder.c_str(), nullptr)) return m_asideFolder = folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return std::wstring();
}

// A second call for the same path notes nothing new, so a roll-back restores the file as it was
// before the first change.
bool InstallJournal::fileWillChange(const std::wstring& path) {
    if (contains(m_seen, path)) return true;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        m_seen.push_back(path);
        m_made.push_back(path);
        m_undo.push_back([path] {
            // A profile file may still be cached by the system.
            WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
            DeleteFileW(path.c_str());
        });
        return true;
    }
    std::wstring folder = asideFolder();
    if (folder.empty()) {
        // asideFolder can fail with no error code set, for example when the temp path is too long.
        // This gives the caller a nonzero GetLastError to report.
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // Copies are numbered in order, so the first one is "<folder>\1".
    std::wstring aside = folder + L"\\" + std::to_wstring(m_aside.size() + 1);
    if (!CopyFileW(path.c_str(), aside.c_str(), FALSE)) return false;
    m_seen.push_back(path);
    m_aside.push_back(aside);
    // The profile cache is flushed before the old copy goes back. If the copy fails, the pair is
    // listed so that keep leaves that copy in place.
    m_undo.push_back([this, path, aside] {
        WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
        if (!CopyFileW(aside.c_str(), path.c_str(), FALSE)) m_notRestored.push_back({path, aside});
    });
    return true;
}

bool InstallJournal::madeByRun(const std::wstring& path) const {
    return contains(m_made, path);
}

void InstallJournal::countRaised(HKEY machineRoot, const std::wstring& path) {
    m_undo.push_back([machineRoot, path] { script::SharedCounts(machineRoot).decrement(path); });
}

void InstallJournal::registered(std::function<void()> undo) {
    m_undo.push_back(std::move(undo));
}

void InstallJournal::changed(std::function<void()> undo) {
    m_undo.push_back(std::move(undo));
}

// Example: "Software\A\B" probes "Software", then "Software\A", then the full path. Empty levels,
// from a leading or doubled backslash, are skipped. Each newly made level gets its own delete
// action, and because undo runs newest first, deeper keys go before their parents. The key
// returned must be closed by the caller.
LONG InstallJournal::createKey(HKEY root, const std::wstring& path, HKEY* key) {
    // Level by level, so that every key this run made is known (RegCreateKeyEx reports only the
    // last one).
    size_t pos = 0;
    for (;;) {
        size_t next = path.find(L'\\', pos);
        std::wstring level = path.substr(0, next);
        HKEY probe = nullptr;
        if (!level.empty() &&
            RegOpenKeyExW(root, level.c_str(), 0, KEY_QUERY_VALUE, &probe) == ERROR_SUCCESS) {
            RegCloseKey(probe);
        } else if (!level.empty()) {
            DWORD disposition = 0;
            LONG result = RegCreateKeyExW(root, level.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_QUERY_VALUE, nullptr, &probe, &disposition);
            if (result != ERROR_SUCCESS) return result;
            RegCloseKey(probe);
            if (disposition == REG_CREATED_NEW_KEY)
                m_undo.push_back([root, level] { RegDeleteKeyW(root, level.c_str()); });
        }
        if (next == std::wstring::npos) break;
        pos = next + 1;
    }
    return RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                           key, nullptr);
}

LONG InstallJournal::setString(HKEY root, const std::wstring& keyPath, const std::wstring& name,
                               const std::wstring& text) {
    HKEY key = nullptr;
    LONG result = createKey(root, keyPath, &key);
    if (result != ERROR_SUCCESS) return result;
    // The old value is read only after createKey, so any key deletion is queued earlier and runs
    // after the value is restored or removed.
    HKEY reader = nullptr;
    DWORD type = 0, size = 0;
    bool had = false;
    std::vector<BYTE> old;
    if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_QUERY_VALUE, &reader) == ERROR_SUCCESS) {
        if (RegQueryValueExW(reader, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            old.resize(size);
            had = RegQueryValueExW(reader, name.c_str(), nullptr, &type, old.data(), &size) == ERROR_SUCCESS;
            old.resize(size);
        }
        RegCloseKey(reader);
    }
    result = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (result == ERROR_SUCCESS) {
        // The undo action is queued only when the write succeeded. With no earlier value, undo
        // deletes the value.
        m_undo.push_back([root, keyPath, name, had, type, old] {
            HKEY k = nullptr;
            if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return;
            if (had)
                RegSetValueExW(k, name.c_str(), 0, type, old.data(), static_cast<DWORD>(old.size()));
            else
                RegDeleteValueW(k, name.c_str());
            RegCloseKey(k);
        });
    }
    return result;
}

// keep runs before the list is handed out, so it still sees m_notRestored and spares those copies;
// the swap then leaves the member empty.
std::vector<InstallJournal::NotRestored> InstallJournal::rollBack() {
    m_notRestored.clear();
    for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo)
        (*undo)();
    m_undo.clear();
    keep();
    std::vector<NotRestored> notRestored;
    notRestored.swap(m_notRestored);
    return notRestored;
}

void InstallJournal::keep() {
    m_undo.clear();
    m_seen.clear();
    m_made.clear();
    // The only copy of what a file held before the run stays (the folder with it).
    for (const auto& aside : m_aside) {
        bool stillNeeded = false;
        for (const auto& kept : m_notRestored)
            if (kept.keptAs == aside) stillNeeded = true;
        if (!stillNeeded) DeleteFileW(aside.c_str());
    }
    m_aside.clear();
    if (!m_asideFolder.empty()) RemoveDirectoryW(m_asideFolder.c_str());
    m_asideFolder.clear();
}

} // namespace setup
