// Temporary folders, a test registry key standing in for the machine and user roots, and file
// helpers for the installation tests.
#pragma once

#include <windows.h>

#include <string>

namespace test_support {

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::wstring& path() const { return m_path; }
    std::wstring operator/(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};

// HKCU\Software\ZephSetupTest\<unique> with subkeys Machine and User, removed at the end.
class TestRegistry {
public:
    TestRegistry();
    ~TestRegistry();
    HKEY machine() const { return m_machine; }
    HKEY user() const { return m_user; }

private:
    std::wstring m_path;
    HKEY m_machine = nullptr;
    HKEY m_user = nullptr;
};

void writeFile(const std::wstring& path, const std::string& content);
bool fileExists(const std::wstring& path);
bool folderExists(const std::wstring& path);
void makeFolders(const std::wstring& path);
void removeTree(const std::wstring& path);
// The folder of the running test program (the build's bin folder, with Regsvr32.exe and the
// test DLLs beside it).
std::wstring binFolder();
std::wstring readRegString(HKEY root, const std::wstring& key, const std::wstring& name);
bool keyExists(HKEY root, const std::wstring& key);
// The REG_DWORD value, or -1 when missing or of another type.
long long readRegDword(HKEY root, const std::wstring& key, const std::wstring& name);
void setRegString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value);
void setRegDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD value);
std::string narrow(const std::wstring& text);
// The key the marker test server registers when loaded from `dllPath`.
std::wstring markerKey(const std::wstring& dllPath);

} // namespace test_support
