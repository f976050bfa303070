// The setup engine's test fixture: a pack folder, Windows, System and program-files folders in
// a temporary folder, a test registry key standing in for the machine and user roots, and a
// scripted answer to each question of the run.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "install_text.h"
#include "setup_engine.h"
#include "test_support.h"
#include "test_system.h"

namespace setup_test {

using namespace test_support;

struct ScriptedUi : setup::InstallUi {
    std::vector<std::wstring> progress, errors;
    std::vector<bool> answers; // Yes (stop) or No for each question in turn; No after the last
    size_t next = 0;
    void showProgress(const std::wstring& text) override { progress.push_back(text); }
    bool askStop(const std::wstring& message) override {
        errors.push_back(message);
        return next < answers.size() ? answers[next++] : false;
    }
};

const wchar_t kCurrentVersion[] = L"Software\\Microsoft\\Windows\\CurrentVersion";
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZephTest";

class SetupRun : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto* f : {&m_setupDir, &m_windows, &m_system, &m_programs}) {
            *f = m_temp / (f == &m_setupDir  ? L"pack"
                           : f == &m_windows ? L"windows"
                           : f == &m_system  ? L"system"
                                             : L"programs");
            makeFolders(*f);
        }
        setRegString(m_reg.machine(), kCurrentVersion, L"ProgramFilesDir", m_programs);
        CopyFileW((binFolder() + L"\\Regsvr32.exe").c_str(), (m_setupDir + L"\\Regsvr32.exe").c_str(), FALSE);
        CopyFileW((binFolder() + L"\\regsvr_marker.dll").c_str(), (m_setupDir + L"\\marker.dll").c_str(),
                  FALSE);
        CopyFileW((binFolder() + L"\\regsvr_failing.dll").c_str(), (m_setupDir + L"\\failing.dll").c_str(),
                  FALSE);
        for (const char* name :
             {"ZephRem.ini", "ZephRem.exe", "plugin.dll", "vstonly.dll", "shared.dll", "sys.dll"})
            writeFile(m_setupDir + L"\\" + std::wstring(name, name + strlen(name)),
                      std::string("content of ") + name);
    }
    void TearDown() override {
        for (const wchar_t* folder : {L"\\pernitode\\Zeph-Line", L"\\Old"})
            RegDeleteKeyW(HKEY_CURRENT_USER, markerKey(m_programs + folder + L"\\marker.dll").c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\ZephSetupTest\\RegsvrMarker"); // only when empty
    }

    // The usual script; `extra` is appended (later sections of the same name add nothing: use
    // replaceScript for those).
    std::string
    script(const std::string& copyProg = "ZephRem.ini=1\nRegsvr32.exe=1\nplugin.dll=4\nmarker.dll=4\n"
                                         "vstonly.dll=2\n",
           const std::string& reg = "marker.dll=4\n") {
        return "[Product]\nName=Zeph-Line\nKind=Plug-Ins\nProgDir=pernitode\\Zeph-Line\nRemoveIni=ZephRem."
               "ini\n"
               "[License]\nLine one\nLine = two\n"
               "[CopyProgFiles]\n" +
               copyProg +
               "[CopyWinFiles]\nZephRem.exe=1\nshared.dll=4\n[CopySystemFiles]\nsys.dll=1\n[Register]\n" +
               reg +
               "[AddMachineKeys]\nUKEY=Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZephTest\n"
               "IKEY=Software\\pernitode\\ZephTest\n[UKEY]\nDisplayName=Zeph %s Test\n"
               "[AddUserKeys]\nUSER=Software\\pernitode\\ZephTestUser\n[USER]\nShowMeter=1\n";
    }
    void writeScript(const std::string& text) { writeFile(m_setupDir + L"\\Setup.ini", text); }
    void writePreviousScript(const std::string& removeWin) {
        // An installed uninstall script as a previous run leaves it.
        makeFolders(m_programs + L"\\Old");
        writeFile(m_programs + L"\\Old\\ZephRem.ini",
                  "[Product]\nName=Zeph-Line\n[RemoveWinFiles]\n" + removeWin);
        setRegString(m_reg.machine(), kUninstallKey, L"UninstallString",
                     L"ZephRem.exe \"" + m_programs + L"\\Old\\ZephRem.ini\"");
    }
    setup::SetupSystem system() const {
        setup::SetupSystem s;
        UseTestSystem(s, m_reg, m_windows, m_system);
        return s;
    }
    std::wstring text(UINT id) const { return script::loadText(id); }

    TempFolder m_temp;
    TestRegistry m_reg;
    std::wstring m_setupDir, m_windows, m_system, m_programs;
};

} // namespace setup_test
