/*
 * Scratch resources and small Windows helpers for the setup tests. TempFolder and TestRegistry
 * each take a name from uniqueName when built and delete everything under it when destroyed, so
 * each test starts empty and leaves nothing behind. The free functions write and probe files and
 * folders and read or write registry values, all under whatever root the caller passes. markerKey
 * builds a key name from a DLL path, for checking what that DLL registered.
 */
#include "test_support.h"

#include <atomic>

namespace test_support {

namespace {
// Atomic so that objects built at the same time on different threads still get distinct numbers.
std::atomic<int> g_counter{0};

// Process id, a per-process counter and the tick count together. Separate test processes and
// repeated objects within one process therefore never share a folder or key name.
std::wstring uniqueName() {
    return std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++g_counter) + L"_" +
           std::to_wstring(GetTickCount());
}
} // namespace

TempFolder::TempFolder() {
    wchar_t temp[MAX_PATH] = {};
    // GetTempPathW returns the path with a trailing backslash, so the prefix is appended with no
    // separator.
    GetTempPathW(MAX_PATH, temp);
    m_path = std::wstring(temp) + L"zeph_setup_" + uniqueName();
    CreateDirectoryW(m_path.c_str(), nullptr);
}

TempFolder::~TempFolder() {
    removeTree(m_path);
}

TestRegistry::TestRegistry() {
    m_path = L"Software\\ZephSetupTest\\" + uniqueName();
    RegCreateKeyExW(HKEY_CURRENT_USER, (m_path + L"\\Machine").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &m_machine, nullptr);
    RegCreateKeyExW(HKEY_CURRENT_USER, (m_path + L"\\User").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &m_user, nullptr);
}

// The handles are closed before the keys are deleted.
TestRegistry::~TestRegistry() {
    RegCloseKey(m_machine);
    RegCloseKey(m_user);
    // RegDeleteTreeW removes the subkeys and values but leaves the key itself, which the next line
    // then deletes while it is empty.
    RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\ZephSetupTest"); // only when empty
}

void writeFile(const std::wstring& path, const std::string& content) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

bool fileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates each ancestor in turn, starting at index 3 to skip a drive root such as "C:\". For
// "C:\a\b" it creates "C:\a" at the backslash at index 4, then "C:\a\b" at the end. Folders that
// already exist make CreateDirectoryW fail, and that failure is ignored.
void makeFolders(const std::wstring& path) {
    for (size_t pos = 3; pos <= path.size(); ++pos)
        if (pos == path.size() || path[pos] == L'\\') CreateDirectoryW(path.substr(0, pos).c_str(), nullptr);
}

// Depth first: the contents are removed before the folder, because RemoveDirectoryW only removes
// an empty folder.
void removeTree(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring child = path + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(child);
            } else {
                // The read-only attribute is cleared first, because DeleteFileW refuses read-only
                // files.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

std::wstring binFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p = path;
    return p.substr(0, p.find_last_of(L'\\'));
}

std::wstring readRegString(HKEY root, const std::wstring& key, const std::wstring& name) {
    wchar_t value[2048] = {};
    // One character is held back, so the returned string is always terminated even when the value
    // fills the buffer.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return value;
}

bool keyExists(HKEY root, const std::wstring& key) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// Returns long long so that -1 can never be confused with a real DWORD value.
long long readRegDword(HKEY root, const std::wstring& key, const std::wstring& name) {
    DWORD value = 0, size = sizeof(value), type = 0;
    HKEY k = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return -1;
    LONG r = RegQueryValueExW(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS || type != REG_DWORD) return -1;
    return value;
}

void setRegString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value) {
    HKEY k = nullptr;
    RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr);
    RegSetValueExW(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
}

void setRegDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD value) {
    HKEY k = nullptr;
    RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr);
    RegSetValueExW(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(k);
}

// Two calls: the first measures the UTF-8 length, the second fills a string of exactly that size.
// Empty text gives an empty string.
std::string narrow(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr,
                        nullptr);
    return out;
}

// Replaces backslashes and colons so the whole path becomes one subkey name instead of nested
// keys. For example, "C:\bin\m.dll" becomes "C__bin_m.dll".
std::wstring markerKey(const std::wstring& dllPath) {
    std::wstring name = dllPath;
    for (auto& c : name)
        if (c == L'\\' || c == L':') c = L'_';
    return L"Software\\ZephSetupTest\\RegsvrMarker\\" + name;
}

} // namespace test_support
