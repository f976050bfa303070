// Drives the real setup and uninstaller windows the way a user does, by their fixed control
// ids: starts the program, presses the buttons page by page and reports what it saw. Works with
// the null graphics driver (clicks are posted commands); with --shots it also saves each page
// as a BMP (needs a real display).
//
//   setup_clicker install <Setup.exe> [--shots DIR] [--only-directx] [--expect-previous]
//                         [--folder PATH [--expect-refused]] [--expect-failure] [--expect-abort]
//                         [--cancel-at PAGE]
//     --folder: the program folder typed into the folder chooser; --expect-refused: the chooser
//     refuses it with a message (exit code 4 when it did); --expect-failure: every error is
//     answered "go on" and the finish page must say the installation failed; --expect-abort: the
//     first error is answered "stop" and the finish page must say the installation was aborted;
//     --cancel-at: the
//     wizard is cancelled on that page (1 to 8) once it appears (exit code 0).
//   setup_clicker uninstall <command line...> [--shots DIR] [--no]
//   setup_clicker uninstall-entry <uninstall key under HKLM> [/s] [--shots DIR]
// Exit code 0 when the run ended as expected; the texts seen are printed.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "setup_ids.h"
#include "uninstall_ids.h"

namespace {

std::wstring g_shots;
DWORD g_processId = 0;
HANDLE g_process = nullptr;

void print(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], size, nullptr, nullptr);
    std::printf("%s\n", utf8.c_str());
    std::fflush(stdout);
}

std::wstring windowText(HWND hwnd) {
    wchar_t buffer[4096] = {};
    // WM_GETTEXT works across processes (GetWindowText of another process's control does not). A
    // program busy for a while (the end of its run, a loaded machine) answers late, never with
    // an empty text: it is asked again rather than read as empty. A window that is gone fails at once.
    DWORD_PTR copied = 0;
    for (int tries = 0; tries < 6 && IsWindow(hwnd); ++tries)
        if (SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL, 10000,
                                &copied))
            break;
    return buffer;
}

struct FindData {
    const wchar_t* className;
    HWND found;
};

HWND findTopWindow(const wchar_t* className) {
    FindData data{className, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            auto* d = reinterpret_cast<FindData*>(lParam);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            wchar_t name[64] = {};
            GetClassNameW(hwnd, name, 64);
            if (pid == g_processId && !lstrcmpW(name, d->className) && IsWindowVisible(hwnd)) {
                d->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&data));
    return data.found;
}

HWND findControl(HWND root, int id) {
    struct Data {
        int id;
        HWND found;
    } data{id, nullptr};
    EnumChildWindows(
        root,
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            auto* d = reinterpret_cast<Data*>(lParam);
            if (GetDlgCtrlID(hwnd) == d->id) {
                d->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&data));
    return data.found;
}

// A message box of the program under test: its text, and it is answered with `answer`.
bool handleMessageBox(int answer) {
    HWND box = findTopWindow(L"#32770");
    if (!box) return false;
    std::wstring text;
    EnumChildWindows(
        box,
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            wchar_t name[32] = {};
            GetClassNameW(hwnd, name, 32);
            if (!lstrcmpiW(name, L"Static")) {
                std::wstring t = windowText(hwnd);
                if (!t.empty()) *reinterpret_cast<std::wstring*>(lParam) += t + L" ";
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    print(L"MESSAGEBOX: " + windowText(box) + L": " + text);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
    Sleep(200);
    return true;
}

void saveShot(HWND window, const std::wstring& name) {
    if (g_shots.empty()) return;
    SetForegroundWindow(window);
    Sleep(700); // the program paints itself meanwhile
    RECT rect{};
    GetWindowRect(window, &rect);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    int rowBytes = (width * 3 + 3) & ~3;
    std::vector<BYTE> pixels(static_cast<size_t>(rowBytes) * height);
    GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::wstring path = g_shots + L"\\" + name + L".bmp";
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(out, &file, sizeof(file), &written, nullptr);
    WriteFile(out, &info, sizeof(info), &written, nullptr);
    WriteFile(out, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
    CloseHandle(out);
}

bool start(const std::wstring& commandLine) {
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        print(L"cannot start: " + commandLine);
        return false;
    }
    CloseHandle(info.hThread);
    g_process = info.hProcess;
    g_processId = info.dwProcessId;
    return true;
}

// Waits until `ready` holds, answering (and recording) message boxes with `boxAnswer`.
template <typename Ready> bool waitFor(Ready ready, int boxAnswer, int* boxes, DWORD timeoutMs = 60000) {
    DWORD startTick = GetTickCount();
    while (GetTickCount() - startTick < timeoutMs) {
        if (ready()) return true;
        if (handleMessageBox(boxAnswer)) ++*boxes;
        if (WaitForSingleObject(g_process, 50) == WAIT_OBJECT_0 && !ready()) return false;
    }
    return false;
}

// The top window of class `className` once it shows, the message boxes meanwhile answered OK and
// counted in *boxes; nullptr when none shows within a minute.
HWND waitForTopWindow(const wchar_t* className, int* boxes) {
    HWND window = nullptr;
    waitFor([&] { return (window = findTopWindow(className)) != nullptr; }, IDOK, boxes);
    return window;
}

int activePage(HWND wizard) {
    for (int i = 0; i < 8; ++i) {
        HWND page = GetDlgItem(wizard, setup_ids::kFirstPage + i);
        if (page && IsWindowVisible(page)) return i;
    }
    return -1;
}

void click(HWND form, int id) {
    HWND button = findControl(form, id);
    PostMessageW(form, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

bool usable(HWND form, int id) {
    HWND control = findControl(form, id);
    return control && IsWindowVisible(control) && IsWindowEnabled(control);
}

int endProcess(int code) {
    if (WaitForSingleObject(g_process, 20000) != WAIT_OBJECT_0) {
        print(L"program did not end");
        TerminateProcess(g_process, 9);
        return 3;
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(g_process, &exitCode);
    print(L"exit code " + std::to_wstring(exitCode));
    return code;
}

struct InstallOptions {
    bool onlyDirectX = false;
    bool expectPrevious = false;
    std::wstring folder;
    bool expectRefused = false;
    bool expectFailure = false;
    bool expectAbort = false;
    int cancelAt = 0;
};

// Cancels the wizard (answering its question with Yes) and ends with `code`.
int cancelWizard(HWND wizard, int* boxes, int code) {
    click(wizard, setup_ids::kCancelButton);
    waitFor([] { return false; }, IDYES, boxes, 2000);
    return endProcess(code);
}

// Types `folder` into the folder chooser and presses OK; true when the chooser took it, false
// when it refused it with a message (the chooser is then cancelled).
bool chooseFolder(HWND wizard, const std::wstring& folder, int* boxes) {
    click(wizard, setup_ids::kBrowseButton);
    HWND chooser = waitForTopWindow(setup_ids::kDirFormClass, boxes);
    if (!chooser) return false;
    SendMessageW(findControl(chooser, setup_ids::kDirEdit), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(folder.c_str()));
    click(chooser, setup_ids::kDirOkButton);
    int refusals = 0;
    bool closed = waitFor([&] { return !IsWindowVisible(chooser) || refusals > 0; }, IDOK, &refusals, 10000);
    if (refusals > 0) {
        *boxes += refusals;
        click(chooser, setup_ids::kDirCancelButton);
        waitFor([&] { return !IsWindowVisible(chooser); }, IDOK, boxes, 10000);
        return false;
    }
    return closed;
}

int install(const std::wstring& setupExe, const InstallOptions& options) {
    const bool onlyDirectX = options.onlyDirectX, expectPrevious = options.expectPrevious;
    if (!start(L"\"" + setupExe + L"\"")) return 2;
    int boxes = 0;
    HWND wizard = waitForTopWindow(setup_ids::kSetupFormClass, &boxes);
    if (!wizard) {
        print(L"no wizard window");
        return endProcess(2);
    }
    print(L"caption: " + windowText(wizard));
    const wchar_t* shotNames[] = {L"setup_1_welcome", L"setup_2_licence",     L"setup_3_components",
                                  L"setup_4_vst",     L"setup_5_destination", L"setup_6_ready",
                                  L"setup_7_running", L"setup_8_finished"};
    int last = -1;
    for (int step = 0; step < 12; ++step) {
        int page = -1;
        if (!waitFor([&] { return (page = activePage(wizard)) != last && page >= 0; },
                     options.expectAbort ? IDYES : IDNO, &boxes)) {
            print(L"page did not change from " + std::to_wstring(last));
            return endProcess(2);
        }
        last = page;
        // While the run works the wizard answers no messages: read nothing from it then.
        if (page != 6)
            print(L"page " + std::to_wstring(page + 1) + L": " +
                  windowText(findControl(wizard, setup_ids::kFirstHeading + page)));
        saveShot(wizard, shotNames[page]);
        if (page + 1 == options.cancelAt) return cancelWizard(wizard, &boxes, 0);
        switch (page) {
        case 0:
            click(wizard, setup_ids::kNextButton);
            break;
        case 1:
            click(wizard, setup_ids::kYesButton);
            break;
        case 2:
            if (onlyDirectX) {
                HWND box = findControl(wizard, setup_ids::kWhat2Box);
                SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
                PostMessageW(wizard, WM_COMMAND, MAKEWPARAM(setup_ids::kWhat2Box, BN_CLICKED),
                             reinterpret_cast<LPARAM>(box));
            }
            click(wizard, setup_ids::kNextButton);
            break;
        case 4: {
            std::wstring text = windowText(findControl(wizard, setup_ids::kDirTextLabel));
            print(L"folder: " + windowText(findControl(wizard, setup_ids::kDirectoryLabel)));
            print(L"folder text: " + text);
            bool previous = text.find(L"Found a previous version") != std::wstring::npos;
            if (previous != expectPrevious) {
                print(L"previous installation not as expected");
                click(wizard, setup_ids::kCancelButton);
                waitFor([] { return false; }, IDYES, &boxes, 2000);
                return endProcess(2);
            }
            if (!options.folder.empty()) {
                bool taken = chooseFolder(wizard, options.folder, &boxes);
                print(L"folder chosen: " + windowText(findControl(wizard, setup_ids::kDirectoryLabel)));
                if (!taken || options.expectRefused)
                    return cancelWizard(wizard, &boxes, !taken && options.expectRefused ? 4 : 2);
            }
            click(wizard, setup_ids::kNextButton);
            break;
        }
        case 3:
        case 5:
            click(wizard, setup_ids::kNextButton);
            break;
        case 7: {
            std::wstring finish = windowText(findControl(wizard, setup_ids::kFinishTextLabel));
            print(L"finish: " + finish);
            bool ok = usable(wizard, setup_ids::kExitButton) && !usable(wizard, setup_ids::kCancelButton) &&
                      (options.expectFailure ? boxes > 0 && finish.find(L"has failed") != std::wstring::npos
                       : options.expectAbort ? boxes == 1 && finish.find(L"is aborted") != std::wstring::npos
                                             : boxes == 0 && finish.find(L"are now successfully installed") !=
                                                                 std::wstring::npos);
            click(wizard, setup_ids::kExitButton);
            return endProcess(ok ? 0 : 1);
        }
        default:
            break;
        }
    }
    return endProcess(2);
}

int uninstall(const std::wstring& commandLine, bool answerNo) {
    if (!start(commandLine)) return 2;
    int boxes = 0;
    HWND form = waitForTopWindow(uninstall_ids::kAskFormClass, &boxes);
    if (!form) {
        print(L"no uninstaller window");
        return endProcess(2);
    }
    // A silent run works inside the form's creation, the question's buttons still there; a
    // clicked one asks once its text is in place.
    const bool silent =
        commandLine.size() >= 3 && commandLine.compare(commandLine.size() - 3, 3, L" /s") == 0;
    if (!silent) {
        if (!waitFor(
                [&] {
                    return usable(form, uninstall_ids::kYesButton) &&
                           !windowText(findControl(form, uninstall_ids::kTextLabel)).empty();
                },
                IDOK, &boxes)) {
            print(L"no question");
            return endProcess(2);
        }
        print(L"caption: " + windowText(form));
        print(L"question: " + windowText(findControl(form, uninstall_ids::kTextLabel)));
        saveShot(form, L"uninstall_1_question");
        if (answerNo) {
            click(form, uninstall_ids::kNoButton);
            return endProcess(0);
        }
        click(form, uninstall_ids::kYesButton);
    }
    if (!waitFor([&] { return usable(form, uninstall_ids::kOkButton); }, IDOK, &boxes)) {
        print(L"no summary");
        return endProcess(2);
    }
    std::wstring summary = windowText(findControl(form, uninstall_ids::kTextLabel));
    if (silent) print(L"caption: " + windowText(form));
    print(L"summary: " + summary);
    saveShot(form, L"uninstall_2_summary");
    click(form, uninstall_ids::kOkButton);
    bool ok = boxes == 0 && summary.find(L"is completely removed") != std::wstring::npos;
    return endProcess(ok ? 0 : 1);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        print(L"usage: setup_clicker install|uninstall|uninstall-entry ...");
        return 2;
    }
    std::wstring mode = argv[1];
    std::vector<std::wstring> rest;
    InstallOptions options;
    bool answerNo = false;
    for (int i = 2; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg == L"--shots" && i + 1 < argc) {
            g_shots = argv[++i];
            CreateDirectoryW(g_shots.c_str(), nullptr);
        } else if (arg == L"--only-directx") {
            options.onlyDirectX = true;
        } else if (arg == L"--expect-previous") {
            options.expectPrevious = true;
        } else if (arg == L"--folder" && i + 1 < argc) {
            options.folder = argv[++i];
        } else if (arg == L"--expect-refused") {
            options.expectRefused = true;
        } else if (arg == L"--expect-failure") {
            options.expectFailure = true;
        } else if (arg == L"--expect-abort") {
            options.expectAbort = true;
        } else if (arg == L"--cancel-at" && i + 1 < argc) {
            options.cancelAt = _wtoi(argv[++i]);
        } else if (arg == L"--no") {
            answerNo = true;
        } else {
            rest.push_back(arg);
        }
    }
    if (mode == L"install") return install(rest[0], options);
    if (mode == L"uninstall") {
        std::wstring line;
        for (const auto& part : rest)
            line += (line.empty() ? L"" : L" ") + part;
        return uninstall(line, answerNo);
    }
    if (mode == L"uninstall-entry") {
        wchar_t value[1024] = {};
        DWORD size = sizeof(value) - sizeof(wchar_t);
        if (RegGetValueW(HKEY_LOCAL_MACHINE, rest[0].c_str(), L"UninstallString", RRF_RT_REG_SZ, nullptr,
                         value, &size) != ERROR_SUCCESS) {
            print(L"no uninstall entry");
            return 2;
        }
        std::wstring line = value;
        if (rest.size() > 1) line += L" " + rest[1];
        print(L"uninstall entry: " + line);
        return uninstall(line, answerNo);
    }
    return 2;
}
