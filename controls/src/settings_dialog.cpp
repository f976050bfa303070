// The settings dialog (shortcut switch, latency, meter column, MIDI ports and channels) and the
// info dialog (paths and file versions of the library and the plug-in). Both are modal dialogs of
// the library's resources, owned by the record's editor window.
#include <cstdio>
#include <cwchar>
#include <new>
#include <string>

#include <windows.h>
#include <mmsystem.h>

#include "library.h"
#include "registry_values.h"
#include "resource_ids.h"

namespace {

// The initialisation record of both dialogs; its address stays in the dialog's user data.
struct DialogInit {
    HINSTANCE module;
    // The caller's record is borrowed for the dialog's lifetime, and both dialog procedures
    // dereference it without a null check.
    tagDlgInfo* info;
};

// Returns null until WM_INITDIALOG stores the record, so callers check the result.
DialogInit* initOf(HWND dialog) {
    return reinterpret_cast<DialogInit*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// An editor window that no longer exists gives a null owner, so the dialog opens unowned rather
// than on a dead handle.
HWND ownerOf(const tagDlgInfo& info) {
    return info.editorWindow && IsWindow(info.editorWindow) ? info.editorWindow : nullptr;
}

// Lists every control of the two MIDI groups except the group boxes themselves, which
// dropMidiGroups handles separately because it also uses them to measure the height to remove.
const int kMidiControls[] = {
    IDC_MIDI_AUTOMATION, IDC_MIDI_OUTPUT,     IDC_MIDI_IN_PORT_LABEL,  IDC_MIDI_IN_CHANNEL_LABEL,
    IDC_MIDI_IN_DEVICE,  IDC_MIDI_IN_CHANNEL, IDC_MIDI_OUT_PORT_LABEL, IDC_MIDI_OUT_CHANNEL_LABEL,
    IDC_MIDI_OUT_DEVICE, IDC_MIDI_OUT_CHANNEL};

// A record without MIDI gets no MIDI groups: they are disabled and hidden, and the buttons and the
// dialog's bottom move up by the groups' height and the gap above them.
void dropMidiGroups(HWND dialog) {
    for (int id : kMidiControls) {
        EnableWindow(GetDlgItem(dialog, id), FALSE);
        ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    }
    HWND inGroup = GetDlgItem(dialog, IDC_MIDI_IN_GROUP), outGroup = GetDlgItem(dialog, IDC_MIDI_OUT_GROUP);
    RECT top{}, bottom{};
    // Without both group boxes the height is unknown, so the controls stay hidden but nothing
    // moves.
    if (!inGroup || !outGroup || !GetWindowRect(inGroup, &top) || !GetWindowRect(outGroup, &bottom)) return;
    ShowWindow(inGroup, SW_HIDE);
    ShowWindow(outGroup, SW_HIDE);
    RECT gap{0, 0, 0, 4}; // dialog units between the groups
    MapDialogRect(dialog, &gap);
    // Works in screen pixels: from the In group's top to the Out group's bottom, plus the gap. For
    // example, groups spanning y 200 to 320 with a 6-pixel gap lift everything by 126.
    const int lift = bottom.bottom - top.top + gap.bottom;
    for (int id : {IDOK, IDCANCEL, IDC_INFO_BUTTON}) {
        HWND button = GetDlgItem(dialog, id);
        RECT r{};
        if (!button || !GetWindowRect(button, &r)) continue;
        POINT corner{r.left, r.top};
        // SetWindowPos takes the parent's client coordinates, so the screen corner is converted
        // first.
        ScreenToClient(dialog, &corner);
        SetWindowPos(button, nullptr, corner.x, corner.y - lift, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT frame{};
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - lift,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Adds one entry per port in port order, so a list index equals the device number. A missing count
// function gives an empty list, and a missing or failing name function gives an empty entry, which
// keeps later indices aligned.
void fillPorts(HWND list, UINT(WINAPI* count)(), BOOL(WINAPI* name)(UINT, wchar_t*, int)) {
    const UINT n = count ? count() : 0;
    for (UINT i = 0; i < n; ++i) {
        wchar_t text[MAXPNAMELEN + 1] = {};
        if (!name || !name(i, text, MAXPNAMELEN + 1)) text[0] = L'\0';
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
}

// Entry 0 is channel 1, so the stored value is the zero-based channel index.
void fillChannels(HWND list) {
    for (int channel = 1; channel <= 16; ++channel) {
        wchar_t text[4];
        swprintf(text, 4, L"%d", channel);
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
}

void select(HWND dialog, int id, DWORD index) {
    // An index past the end, such as a stored port no longer present, leaves the list with no
    // selection, which writeSelection then reads as "keep the stored value".
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(static_cast<int>(index)), 0);
}

// Writes a list's selection as `name`. A list without one (its stored port is absent: no device,
// or fewer than before) keeps the stored value, so the port is back once it is plugged in again.
void writeSelection(HKEY key, const wchar_t* name, HWND dialog, int id) {
    const LRESULT index = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    if (index != CB_ERR) WriteDword(key, name, static_cast<DWORD>(index));
}

DWORD checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
}

void initSettings(HWND dialog, const tagDlgInfo& info) {
    // These defaults apply when the globals key or a value is missing: shortcuts on, latency 100.
    DWORD useShortcuts = 1, latency = 100;
    HKEY globals = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kGlobalsKey, 0, KEY_QUERY_VALUE, &globals) == ERROR_SUCCESS) {
        useShortcuts = ReadDword(globals, L"UseShortcuts", useShortcuts);
        latency = ReadDword(globals, L"Latency", latency);
        RegCloseKey(globals);
    }
    CheckDlgButton(dialog, IDC_USE_SHORTCUTS, useShortcuts ? BST_CHECKED : BST_UNCHECKED);
    wchar_t text[16];
    swprintf(text, 16, L"%d", static_cast<int>(latency));
    // The 31-character limit plus a terminator fits the 32-character buffer that applySettings
    // reads back.
    SendDlgItemMessageW(dialog, IDC_LATENCY, EM_LIMITTEXT, 31, 0);
    SetDlgItemTextW(dialog, IDC_LATENCY, text);

    const std::wstring pluginKey = PluginKeyPath(info);
    if (info.options & DLGO_METER) {
        EnableWindow(GetDlgItem(dialog, IDC_SHOW_METER), TRUE);
        // The meter is shown unless a stored value turns it off.
        const DWORD showMeter = ReadDword(HKEY_CURRENT_USER, pluginKey.c_str(), L"ShowMeter", 1);
        CheckDlgButton(dialog, IDC_SHOW_METER, showMeter ? BST_CHECKED : BST_UNCHECKED);
    } else {
        EnableWindow(GetDlgItem(dialog, IDC_SHOW_METER), FALSE);
    }

    if (info.options & DLGO_MIDI) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, pluginKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            key = nullptr;
        const DWORD automation = ReadDword(key, L"MIDI-Automation", 0);
        const DWORD output = ReadDword(key, L"MIDI-Output", 0);
        const DWORD inDevice = ReadDword(key, L"MIDI-In Device", 0);
        const DWORD inChannel = ReadDword(key, L"MIDI-In Channel", 0);
        const DWORD outDevice = ReadDword(key, L"MIDI-Out Device", 0);
        const DWORD outChannel = ReadDword(key, L"MIDI-Out Channel", 0);
        if (key) RegCloseKey(key);
        CheckDlgButton(dialog, IDC_MIDI_AUTOMATION, automation ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_MIDI_OUTPUT, output ? BST_CHECKED : BST_UNCHECKED);
        // Port counts and names come through the function pointers of Seams(). Each list is filled
        // before its selection is set, since CB_SETCURSEL needs the entries to exist.
        const ZephCtrlSeams& seams = Seams();
        fillPorts(GetDlgItem(dialog, IDC_MIDI_IN_DEVICE), seams.midiInCount, seams.midiInName);
        select(dialog, IDC_MIDI_IN_DEVICE, inDevice);
        fillChannels(GetDlgItem(dialog, IDC_MIDI_IN_CHANNEL));
        select(dialog, IDC_MIDI_IN_CHANNEL, inChannel);
        fillPorts(GetDlgItem(dialog, IDC_MIDI_OUT_DEVICE), seams.midiOutCount, seams.midiOutName);
        select(dialog, IDC_MIDI_OUT_DEVICE, outDevice);
        fillChannels(GetDlgItem(dialog, IDC_MIDI_OUT_CHANNEL));
        select(dialog, IDC_MIDI_OUT_CHANNEL, outChannel);
    } else {
        dropMidiGroups(dialog);
    }
}

void applySettings(HWND dialog, const tagDlgInfo& info) {
    const DWORD useShortcuts = checked(dialog, IDC_USE_SHORTCUTS);
    wchar_t latencyText[32] = {};
    GetDlgItemTextW(dialog, IDC_LATENCY, latencyText, 32);
    HKEY key = nullptr;
    // Creates the globals key when it is absent. If that fails nothing is written, though the
    // in-memory shortcut switch below is still updated.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kGlobalsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
        WriteDword(key, L"UseShortcuts", useShortcuts);
        DWORD latency;
        // An unparsable latency is not written, so the previously stored value stays; "0x40"
        // stores 64.
        if (ParseLatency(latencyText, &latency)) WriteDword(key, L"Latency", latency);
        RegCloseKey(key);
    }
    g_library.counts.useShortcuts = useShortcuts != 0; // the hook uses it from the next key

    const std::wstring pluginKey = PluginKeyPath(info);
    // The plug-in key is created only when the record has a meter or MIDI option to store.
    if (info.options & (DLGO_METER | DLGO_MIDI)) {
        key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, pluginKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr) == ERROR_SUCCESS) {
            if (info.options & DLGO_METER) WriteDword(key, L"ShowMeter", checked(dialog, IDC_SHOW_METER));
            if (info.options & DLGO_MIDI) {
                WriteDword(key, L"MIDI-Automation", checked(dialog, IDC_MIDI_AUTOMATION));
                WriteDword(key, L"MIDI-Output", checked(dialog, IDC_MIDI_OUTPUT));
                // Each list's zero-based index is stored, the same form initSettings selects from.
                writeSelection(key, L"MIDI-In Device", dialog, IDC_MIDI_IN_DEVICE);
                writeSelection(key, L"MIDI-In Channel", dialog, IDC_MIDI_IN_CHANNEL);
                writeSelection(key, L"MIDI-Out Device", dialog, IDC_MIDI_OUT_DEVICE);
                writeSelection(key, L"MIDI-Out Channel", dialog, IDC_MIDI_OUT_CHANNEL);
            }
            RegCloseKey(key);
        }
    }
    // Posted rather than sent, so applySettings does not wait for the editor to handle it. The
    // high word 1 is the command's notification code.
    if (HWND editor = ownerOf(info)) PostMessageW(editor, WM_COMMAND, MAKEWPARAM(IDM_SETTINGS_CHANGED, 1), 0);
}

// "%i.%02i.%i" of the module's file version; empty without version information.
std::wstring moduleVersion(const wchar_t* path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (!size) return std::wstring();
    std::wstring text;
    // A failed allocation gives an empty text rather than an exception.
    BYTE* data = new (std::nothrow) BYTE[size];
    if (!data) return text;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (GetFileVersionInfoW(path, 0, size, data) &&
        VerQueryValueW(data, L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) && fixed &&
        fixedSize >= sizeof(VS_FIXEDFILEINFO)) {
        wchar_t buffer[48];
        // Prints the major from the high word, the minor with two digits from the low word, and
        // the whole least significant DWORD: MS 0x00020005 with LS 7 gives "2.05.7".
        swprintf(buffer, 48, L"%i.%02i.%i", static_cast<int>(HIWORD(fixed->dwFileVersionMS)),
                 static_cast<int>(LOWORD(fixed->dwFileVersionMS)), static_cast<int>(fixed->dwFileVersionLS));
        text = buffer;
    }
    delete[] data;
    return text;
}

void showModule(HWND dialog, HMODULE module, int pathId, int versionId) {
    wchar_t path[MAX_PATH] = {};
    if (module) {
        const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
        // A return of MAX_PATH means a truncated name, which is dropped like a failure. An empty
        // path also skips the version lookup.
        if (n == 0 || n >= MAX_PATH) path[0] = L'\0';
    }
    SetDlgItemTextW(dialog, pathId, path);
    SetDlgItemTextW(dialog, versionId, path[0] ? moduleVersion(path).c_str() : L"");
}

INT_PTR CALLBACK InfoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        DialogInit* init = reinterpret_cast<DialogInit*>(lParam);
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        showModule(dialog, init->module, IDC_LIBRARY_PATH, IDC_LIBRARY_VERSION);
        showModule(dialog, init->info->pluginInstance, IDC_PLUGIN_PATH, IDC_PLUGIN_VERSION);
        return TRUE; // the default button takes the focus
    }
    case WM_COMMAND:
        // Reacts only to button or menu commands (notification 0). OK and Cancel alike close the
        // info dialog with IDOK.
        if (HIWORD(wParam) == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
            EndDialog(dialog, IDOK);
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK SettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        // Stored first so that WM_COMMAND can find the record through initOf.
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        initSettings(dialog, *reinterpret_cast<DialogInit*>(lParam)->info);
        return TRUE; // the default button takes the focus
    }
    case WM_COMMAND: {
        DialogInit* init = initOf(dialog);
        // Notifications other than clicks, such as edit or list changes, are ignored; the settings
        // are read only when OK is pressed.
        if (!init || HIWORD(wParam) != 0) return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            applySettings(dialog, *init->info);
            EndDialog(dialog, IDOK);
            break;
        case IDCANCEL:
            // Cancel writes nothing, so the registry and the shortcut switch keep their values.
            EndDialog(dialog, 0);
            break;
        case IDC_INFO_BUTTON:
            // The info dialog opens modally over the settings dialog and reuses the same record.
            DialogBoxParamW(init->module, MAKEINTRESOURCEW(IDD_INFO), dialog, InfoDlgProc,
                            reinterpret_cast<LPARAM>(init));
            break;
        default:
            break;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

} // namespace

extern "C" void WINAPI DialogSettings(tagDlgInfo* info) {
    // A null record opens nothing, since both procedures dereference it.
    if (!info) return;
    // The record lives on this stack frame. DialogBoxParamW returns only after EndDialog, so its
    // address stays valid for every message the dialogs receive.
    DialogInit init{g_library.module, info};
    DialogBoxParamW(g_library.module, MAKEINTRESOURCEW(IDD_SETTINGS), ownerOf(*info), SettingsDlgProc,
                    reinterpret_cast<LPARAM>(&init));
}

extern "C" void WINAPI DialogInfo(tagDlgInfo* info) {
    if (!info) return;
    DialogInit init{g_library.module, info};
    DialogBoxParamW(g_library.module, MAKEINTRESOURCEW(IDD_INFO), ownerOf(*info), InfoDlgProc,
                    reinterpret_cast<LPARAM>(&init));
}
