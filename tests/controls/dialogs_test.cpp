// The settings and info dialogs, driven from inside their modal loops: what they show from the
// registry, what OK writes, what Cancel leaves alone, and the version texts of the info dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "ctrl_test_support.h"
#include "zeph_version.h"

using namespace ctrltest;

namespace {

const std::wstring kGlobals = L"Software\\pernitode\\Globals";
const std::wstring kPluginKey = L"Software\\pernitode\\ZephCtrlDialogTest";

// Fake MIDI ports: three inputs, one output.
const wchar_t* const kInputs[] = {L"Loop In 1", L"Loop In 2", L"Loop In 3"};
// The count agrees with kInputs, so the dialog's input list should hold exactly these three names
// in this order.
UINT WINAPI fakeInCount() {
    return 3;
}
UINT WINAPI fakeOutCount() {
    return 1;
}
// Any index past the three inputs is refused, so the fake count and the fake names never disagree.
BOOL WINAPI fakeInName(UINT device, wchar_t* name, int capacity) {
    if (device >= 3) return FALSE;
    wcsncpy(name, kInputs[device], capacity);
    return TRUE;
}
// Only device 0 exists, and its name is the one the output list is expected to show.
BOOL WINAPI fakeOutName(UINT device, wchar_t* name, int capacity) {
    if (device != 0) return FALSE;
    wcsncpy(name, L"Loop Out", capacity);
    return TRUE;
}

// The buffer starts zeroed, so a missing control or a failed read gives an empty string.
std::wstring itemText(HWND dialog, int id) {
    wchar_t text[300] = {};
    GetDlgItemTextW(dialog, id, text, 300);
    return text;
}
// CB_GETLBTEXT writes nothing for an index the list does not have, and the zeroed buffer then
// gives an empty string.
std::wstring listItem(HWND dialog, int id, int index) {
    wchar_t text[64] = {};
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}
int listCount(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0));
}
// This is CB_ERR (-1) when the list has no selection, as after CB_SETCURSEL with -1.
int listSelection(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}
bool isChecked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}
bool isEnabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

// Runs `inside` with the dialog of `caption` from within the modal loop of `run`.
struct ModalDriver {
    const wchar_t* caption;
    std::function<void(HWND)> inside;
    // driveDialog sets this only once it has found the dialog, so a test can tell whether `inside`
    // ever saw the dialog.
    bool ran = false;
};

// This is the callback handed to RunInModalLoop. It returns false while no thread window with the
// caption exists yet, and true once `inside` has acted on the dialog.
bool driveDialog(void* context) {
    auto* driver = static_cast<ModalDriver*>(context);
    HWND dialog = FindThreadWindow(driver->caption);
    if (!dialog) return false;
    driver->ran = true;
    driver->inside(dialog);
    return true;
}

// This acts like a button click sent from within the dialog's own loop; lParam is 0, so no control
// handle comes with it.
void press(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

class SettingsDialog : public ::testing::Test {
protected:
    // The library's hook table is copied so that TearDown can put the real MIDI functions back.
    // Deleting the plug-in key means every test starts with no plug-in values stored. Both option
    // bits are set so that the Global, Plug-In and MIDI groups are all active.
    void SetUp() override {
        seams = Seams();
        ASSERT_NE(seams, nullptr);
        saved = *seams;
        seams->midiInCount = fakeInCount;
        seams->midiInName = fakeInName;
        seams->midiOutCount = fakeOutCount;
        seams->midiOutName = fakeOutName;
        DeleteUserKey(kPluginKey);
        info = tagDlgInfo{};
        info.editorWindow = editor.hwnd();
        info.options = DLGO_METER | DLGO_MIDI;
        // The name is 18 characters plus its terminator, well inside the 20 characters the dialog
        // reads (see the last settings test).
        strcpy(info.registryName, "ZephCtrlDialogTest");
    }
    // TearDown restores only the four hooks SetUp replaced, and removes whatever the dialog wrote
    // for the plug-in.
    void TearDown() override {
        seams->midiInCount = saved.midiInCount;
        seams->midiInName = saved.midiInName;
        seams->midiOutCount = saved.midiOutCount;
        seams->midiOutName = saved.midiOutName;
        DeleteUserKey(kPluginKey);
    }
    // Runs the settings dialog with `inside` acting on it; returns the editor commands posted.
    std::vector<WPARAM> run(std::function<void(HWND)> inside, tagDlgInfo* record = nullptr) {
        // The driver has to be armed before DialogSettings, because that call does not return
        // until the dialog closes. `inside` must end the dialog with OK or Cancel. Pump then
        // delivers the commands the dialog posted to the editor window.
        ModalDriver driver{L"Settings", std::move(inside)};
        editor.Clear();
        RunInModalLoop(driveDialog, &driver);
        // A test may pass its own record, for example one with panels following it, in place of
        // the fixture's info.
        DialogSettings(record ? record : &info);
        EXPECT_TRUE(driver.ran) << "the settings dialog was shown";
        Pump(20);
        return editor.Commands();
    }

    ZephCtrlSeams* seams = nullptr;
    ZephCtrlSeams saved{};
    GlobalsGuard globals;
    RecordingWindow editor;
    tagDlgInfo info;
};

TEST_F(SettingsDialog, ShowsTheStoredValuesAndWritesTheNewOnesOnOk) {
    // The stored values are chosen so that each control's initial state can be checked: ShowMeter
    // 0 clears 1012, and MIDI-Automation 1 checks 1011.
    WriteUserDword(kGlobals, L"UseShortcuts", 1);
    WriteUserDword(kGlobals, L"Latency", 250);
    WriteUserDword(kPluginKey, L"ShowMeter", 0);
    WriteUserDword(kPluginKey, L"MIDI-Automation", 1);
    WriteUserDword(kPluginKey, L"MIDI-Output", 0);
    WriteUserDword(kPluginKey, L"MIDI-In Device", 2);
    WriteUserDword(kPluginKey, L"MIDI-In Channel", 5);
    WriteUserDword(kPluginKey, L"MIDI-Out Device", 0);
    WriteUserDword(kPluginKey, L"MIDI-Out Channel", 15);

    const std::vector<WPARAM> commands = run([](HWND d) {
        EXPECT_TRUE(isChecked(d, 1010));
        EXPECT_EQ(itemText(d, 1014), L"250");
        EXPECT_TRUE(isEnabled(d, 1012));
        EXPECT_FALSE(isChecked(d, 1012));
        EXPECT_TRUE(isChecked(d, 1011));
        EXPECT_FALSE(isChecked(d, 1015));
        ASSERT_EQ(listCount(d, 1019), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(listItem(d, 1019, i), kInputs[i]) << "case input " << i;
        // Stored device 2 selects the third name, "Loop In 3".
        EXPECT_EQ(listSelection(d, 1019), 2);
        ASSERT_EQ(listCount(d, 1021), 16);
        EXPECT_EQ(listItem(d, 1021, 0), L"1");
        EXPECT_EQ(listItem(d, 1021, 15), L"16");
        // Channels are stored from zero: the list reads "1" to "16", and stored channel 5 selects
        // index 5, whose text is "6".
        EXPECT_EQ(listSelection(d, 1021), 5);
        ASSERT_EQ(listCount(d, 1016), 1);
        EXPECT_EQ(listItem(d, 1016, 0), L"Loop Out");
        EXPECT_EQ(listSelection(d, 1016), 0);
        EXPECT_EQ(listSelection(d, 1018), 15);

        CheckDlgButton(d, 1010, BST_UNCHECKED);
        SetDlgItemTextW(d, 1014, L"0x20");
        CheckDlgButton(d, 1012, BST_CHECKED);
        CheckDlgButton(d, 1011, BST_UNCHECKED);
        CheckDlgButton(d, 1015, BST_CHECKED);
        // Clearing the input list's selection checks that OK keeps the stored device 2 rather than
        // writing CB_ERR.
        SendDlgItemMessageW(d, 1019, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SendDlgItemMessageW(d, 1021, CB_SETCURSEL, 9, 0);
        SendDlgItemMessageW(d, 1018, CB_SETCURSEL, 3, 0);
        press(d, IDOK);
    });
    EXPECT_EQ(ReadUserDword(kGlobals, L"UseShortcuts", 99), 0u);
    EXPECT_EQ(ReadUserDword(kGlobals, L"Latency", 99), 32u);
    EXPECT_EQ(ReadUserDword(kPluginKey, L"ShowMeter", 99), 1u);
    EXPECT_EQ(ReadUserDword(kPluginKey, L"MIDI-Automation", 99), 0u);
    EXPECT_EQ(ReadUserDword(kPluginKey, L"MIDI-Output", 99), 1u);
    EXPECT_EQ(ReadUserDword(kPluginKey, L"MIDI-In Device", 99), 2u) << "no selection keeps the stored port";
    EXPECT_EQ(ReadUserDword(kPluginKey, L"MIDI-In Channel", 99), 9u);
    EXPECT_EQ(ReadUserDword(kPluginKey, L"MIDI-Out Device", 99), 0u);
    EXPECT_EQ(ReadUserDword(kPluginKey, L"MIDI-Out Channel", 99), 3u);
    // OK posts exactly one command to the editor window: IDM_SETTINGS_CHANGED with 1 in its high
    // word.
    EXPECT_EQ(commands, std::vector<WPARAM>{MAKEWPARAM(IDM_SETTINGS_CHANGED, 1)});
    // The library's shared state already shows the unchecked shortcut switch when the dialog
    // returns, without waiting for the posted command.
    EXPECT_FALSE(seams->state->useShortcuts) << "the shortcut switch follows at once";
}

// This stands in for either count function to report no devices at all.
UINT WINAPI noPorts() {
    return 0;
}

// A configured port that is absent (no device at all, or unplugged: fewer devices than its index)
// has no selection in its list; OK keeps it stored, and what the lists do select is written.
TEST_F(SettingsDialog, OkKeepsAStoredPortTheListsCannotSelect) {
    struct Case {
        const char* name;
        UINT(WINAPI* inCount)();
        UINT(WINAPI* outCount)();
        DWORD inDevice, outDevice, inChannel;
        DWORD expectInDevice, expectOutDevice, expectInChannel;
    } cases[] = {
        {"no devices", noPorts, noPorts, 1, 0, 3, 1, 0, 3},
        {"input unplugged", fakeInCount, fakeOutCount, 5, 0, 3, 5, 0, 3},
        {"output unplugged", fakeInCount, noPorts, 2, 0, 4, 2, 0, 4},
        {"channel out of range", fakeInCount, fakeOutCount, 1, 0, 20, 1, 0, 20},
    };
    for (const Case& c : cases) {
        seams->midiInCount = c.inCount;
        seams->midiOutCount = c.outCount;
        // Each case starts from a fresh key, so no value from the case before can be read back.
        DeleteUserKey(kPluginKey);
        WriteUserDword(kPluginKey, L"MIDI-In Device", c.inDevice);
        WriteUserDword(kPluginKey, L"MIDI-Out Device", c.outDevice);
        WriteUserDword(kPluginKey, L"MIDI-In Channel", c.inChannel);
        run([](HWND d) { press(d, IDOK); });
        EXPECT_EQ(ReadUserDword(kPluginKey, L"MIDI-In Device", 99), c.expectInDevice) << "case " << c.name;
        EXPECT_EQ(ReadUserDword(kPluginKey, L"MIDI-Out Device", 99), c.expectOutDevice) << "case " << c.name;
        EXPECT_EQ(ReadUserDword(kPluginKey, L"MIDI-In Channel", 99), c.expectInChannel) << "case " << c.name;
        // MIDI-Out Channel is never stored; its list then starts at index 0, and OK writes that 0
        // in every case.
        EXPECT_EQ(ReadUserDword(kPluginKey, L"MIDI-Out Channel", 99), 0u) << "case " << c.name;
    }
}

TEST_F(SettingsDialog, WithoutOptionsOnlyTheGlobalGroupIsActiveAndWritten) {
    // With no option bits, only the Global group (1010 and 1014) stays enabled, and the MIDI lists
    // are never filled.
    info.options = 0;
    WriteUserDword(kGlobals, L"Latency", 77);
    const std::vector<WPARAM> commands = run([](HWND d) {
        for (int id : {1012, 1011, 1015, 1020, 1022, 1019, 1021, 1023, 1024, 1016, 1018})
            EXPECT_FALSE(isEnabled(d, id)) << "case control " << id;
        EXPECT_TRUE(isEnabled(d, 1010));
        EXPECT_TRUE(isEnabled(d, 1014));
        EXPECT_EQ(listCount(d, 1019), 0);
        CheckDlgButton(d, 1010, BST_CHECKED);
        SetDlgItemTextW(d, 1014, L"abc");
        press(d, IDOK);
    });
    EXPECT_EQ(ReadUserDword(kGlobals, L"UseShortcuts", 99), 1u);
    EXPECT_EQ(ReadUserDword(kGlobals, L"Latency", 99), 77u) << "an unreadable latency keeps the stored one";
    HKEY key;
    // The key deleted in SetUp must not be created again, since OK wrote nothing under it.
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kPluginKey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS)
        << "nothing is written for the plug-in";
    // OK still posts the settings-changed command even though only global values were written.
    EXPECT_EQ(commands, std::vector<WPARAM>{MAKEWPARAM(IDM_SETTINGS_CHANGED, 1)});
}

// A plug-in with the meter row and without MIDI: the dialog shows the Global and Plug-In groups
// and its buttons right below them; no MIDI control is there to be used, and OK writes no MIDI value.
TEST_F(SettingsDialog, WithoutMidiTheMidiGroupsAreGoneAndTheDialogEndsBelowTheMeterSwitch) {
    // Client rectangle of control `id` (or of the dialog itself for 0).
    auto rectOf = [](HWND d, int id) {
        RECT r{};
        if (id == 0) {
            GetClientRect(d, &r);
            return r;
        }
        GetWindowRect(GetDlgItem(d, id), &r);
        // Passing two points maps both corners of the screen rectangle into the dialog's client
        // coordinates.
        MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    RECT fullOk{}, fullClient{}, midiTop{}, midiBottom{};
    // The first run, with all options, records the full layout as a reference and then cancels.
    run([&](HWND d) {
        fullOk = rectOf(d, IDOK);
        fullClient = rectOf(d, 0);
        midiTop = rectOf(d, 1025);
        midiBottom = rectOf(d, 1026);
        press(d, IDCANCEL);
    });
    info.options = DLGO_METER;
    WriteUserDword(kPluginKey, L"ShowMeter", 0);
    run([&](HWND d) {
        for (int id : {1011, 1015, 1020, 1022, 1019, 1021, 1023, 1024, 1016, 1018, 1025, 1026})
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, id))) << "case control " << id;
        EXPECT_TRUE(isEnabled(d, 1012));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 1012)));
        const RECT meter = rectOf(d, 1012), client = rectOf(d, 0);
        // Control 4 is the Info button; the last settings test presses it to open the info dialog.
        for (int id : {IDOK, IDCANCEL, 4}) {
            const RECT button = rectOf(d, id);
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, id))) << "case button " << id;
            EXPECT_EQ(button.top, rectOf(d, IDOK).top) << "case button " << id << ": one row";
            EXPECT_GT(button.top, meter.bottom) << "case button " << id << ": below the meter switch";
            // In the full dialog, OK sits at midiBottom.bottom plus a gap. The buttons must now
            // sit above midiTop.top plus that same gap, which means they moved up at least the
            // height of the MIDI groups.
            EXPECT_LT(button.top, midiTop.top + (fullOk.top - midiBottom.bottom))
                << "case button " << id << ": up where the MIDI groups were";
        }
        EXPECT_EQ(client.bottom - rectOf(d, IDOK).top, fullClient.bottom - fullOk.top)
            << "the dialog ends as far below its buttons as before";
        CheckDlgButton(d, 1012, BST_CHECKED);
        press(d, IDOK);
    });
    EXPECT_EQ(ReadUserDword(kPluginKey, L"ShowMeter", 99), 1u);
    // The plug-in key exists here because ShowMeter was written, yet no MIDI value may appear in
    // it.
    EXPECT_FALSE(UserValueExists(kPluginKey, L"MIDI-In Device"));
    EXPECT_FALSE(UserValueExists(kPluginKey, L"MIDI-Automation"));
}

TEST_F(SettingsDialog, LatencyIsStoredOnlyWhenTheWholeTextIsOneInteger) {
    struct Case {
        const wchar_t* text;
        DWORD stored; // 0xFFFF: the old value stays
    };
    // Hexadecimal ("0x20") and octal ("010") prefixes are accepted, and so are spaces around the
    // number and INT_MAX. A sign, trailing letters, a value that overflows, an empty text and a
    // bare "0x" are all rejected.
    const Case cases[] = {{L"0x20", 32},    {L"010", 8},        {L" 42 ", 42},   {L"2147483647", 2147483647},
                          {L"abc", 0xFFFF}, {L"12abc", 0xFFFF}, {L"-5", 0xFFFF}, {L"99999999999", 0xFFFF},
                          {L"", 0xFFFF},    {L"0x", 0xFFFF}};
    info.options = 0;
    for (const Case& c : cases) {
        // The old value is written again before each case, so a rejected text must leave 1234.
        WriteUserDword(kGlobals, L"Latency", 1234);
        run([&](HWND d) {
            SetDlgItemTextW(d, 1014, c.text);
            press(d, IDOK);
        });
        // The 0xFFFF marker is turned into the 1234 that should survive a rejected text.
        const DWORD expected = c.stored == 0xFFFF ? 1234 : c.stored;
        char name[64];
        // The wide case text is converted to narrow characters for the gtest message.
        snprintf(name, sizeof(name), "%ls", c.text);
        EXPECT_EQ(ReadUserDword(kGlobals, L"Latency", 99), expected) << "case \"" << name << "\"";
    }
}

TEST_F(SettingsDialog, CancelWritesNothingAndPostsNothing) {
    WriteUserDword(kGlobals, L"UseShortcuts", 1);
    WriteUserDword(kGlobals, L"Latency", 100);
    WriteUserDword(kPluginKey, L"ShowMeter", 1);
    // Every group is edited before Cancel, so any stray write would show in the checks below.
    const std::vector<WPARAM> commands = run([](HWND d) {
        CheckDlgButton(d, 1010, BST_UNCHECKED);
        CheckDlgButton(d, 1012, BST_UNCHECKED);
        SetDlgItemTextW(d, 1014, L"5");
        SendDlgItemMessageW(d, 1021, CB_SETCURSEL, 7, 0);
        press(d, IDCANCEL);
    });
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(ReadUserDword(kGlobals, L"UseShortcuts", 99), 1u);
    EXPECT_EQ(ReadUserDword(kGlobals, L"Latency", 99), 100u);
    EXPECT_EQ(ReadUserDword(kPluginKey, L"ShowMeter", 99), 1u);
    // Cancel must not even create values the dialog showed only as list defaults.
    EXPECT_FALSE(UserValueExists(kPluginKey, L"MIDI-In Channel"));
}

TEST_F(SettingsDialog, ValuesOfTheWrongTypeOrSizeReadAsTheirDefaults) {
    // A string Latency reads as the default 100, and a string ShowMeter reads as the default "on".
    WriteUserString(kGlobals, L"Latency", L"300");
    WriteUserString(kPluginKey, L"ShowMeter", L"0");
    const BYTE twoBytes[2] = {3, 0};
    // A two-byte binary channel reads as channel 0, and an eight-byte QWORD automation reads as
    // unchecked; both are shown by the checks inside the dialog below.
    RegSetKeyValueW(HKEY_CURRENT_USER, kPluginKey.c_str(), L"MIDI-In Channel", REG_BINARY, twoBytes, 2);
    const BYTE eightBytes[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    RegSetKeyValueW(HKEY_CURRENT_USER, kPluginKey.c_str(), L"MIDI-Automation", REG_QWORD, eightBytes, 8);
    run([](HWND d) {
        EXPECT_EQ(itemText(d, 1014), L"100");
        EXPECT_TRUE(isChecked(d, 1012)) << "ShowMeter defaults to on";
        EXPECT_EQ(listSelection(d, 1021), 0);
        EXPECT_FALSE(isChecked(d, 1011));
        press(d, IDCANCEL);
    });
    // The shared Globals key is not reset by SetUp, so the string value has to be removed here, or
    // later tests would read it.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kGlobals.c_str(), L"Latency");
}

TEST_F(SettingsDialog, RegistryNameOfTwentyCharactersWithoutTerminator) {
    // DlgInfoWithPanels<1> puts one panel after the record, so the unterminated name is followed
    // by more bytes. Even so, the key must be built from the first 20 characters only.
    DlgInfoWithPanels<1> record;
    record.info = info;
    record.info.options = DLGO_METER;
    memset(record.info.registryName, 'Q', sizeof(record.info.registryName));
    record.info.panelCount = 1;
    record.panels[0] = DlgPanel{RECT{0x51515151, 0x51515151, 0x51515151, 0x51515151}, L"x"};
    const std::wstring key = L"Software\\pernitode\\" + std::wstring(20, L'Q');
    // The key is cleared before and after the run, because TearDown removes only kPluginKey.
    DeleteUserKey(key);
    run(
        [](HWND d) {
            CheckDlgButton(d, 1012, BST_UNCHECKED);
            press(d, IDOK);
        },
        record.get());
    EXPECT_EQ(ReadUserDword(key, L"ShowMeter", 99), 0u) << "the key name stops at 20 characters";
    DeleteUserKey(key);
}

// ---- info dialog ----------------------------------------------------------------------------------

std::wstring moduleVersionText(const std::wstring& path) {
    // The text is built from the fixed file version as major.two-digit-minor.whole-LS. For
    // example, MS 0x00010002 with LS 5 gives "1.02.5". A file with no version resource gives an
    // empty string.
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (!size) return L"";
    std::vector<BYTE> data(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length))
        return L"";
    wchar_t text[48];
    swprintf(text, 48, L"%u.%02u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
             static_cast<unsigned>(fixed->dwFileVersionLS));
    return text;
}

std::wstring modulePath(HMODULE module) {
    // The buffer starts zeroed, so a failed lookup returns an empty path.
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

void checkInfo(HWND d) {
    const std::wstring library = modulePath(Library());
    // 1002 and 1004 show the control library's path and version, 1003 shows the host executable's
    // path, and 1005 shows that executable's version. The expectation on 1005 says the executable
    // has none.
    EXPECT_EQ(itemText(d, 1002), library);
    EXPECT_EQ(itemText(d, 1004), moduleVersionText(library));
    EXPECT_EQ(itemText(d, 1004), L"" ZEPH_VERSION_TEXT) << "the pack's version";
    EXPECT_EQ(itemText(d, 1003), modulePath(GetModuleHandleW(nullptr)));
    EXPECT_EQ(itemText(d, 1005), L"") << "a module without version information";
}

TEST_F(SettingsDialog, InfoDialogShowsPathsAndVersions) {
    // The test executable stands in as the plug-in module, so 1003 and 1005 describe it.
    info.pluginInstance = GetModuleHandleW(nullptr);
    ModalDriver driver{L"Info", [](HWND d) {
                           checkInfo(d);
                           press(d, IDOK);
                       }};
    RunInModalLoop(driveDialog, &driver);
    DialogInfo(&info);
    EXPECT_TRUE(driver.ran);
    // This call has no driver armed, so the test moves on only if DialogInfo returns at once for a
    // null record.
    DialogInfo(nullptr);

    // The settings dialog's Info button shows the same, owned by the settings dialog.
    static ModalDriver nested{L"Info", [](HWND d) {
                                  EXPECT_EQ(GetWindow(d, GW_OWNER), FindThreadWindow(L"Settings"));
                                  checkInfo(d);
                                  press(d, IDOK);
                              }};
    nested.ran = false;
    // Inside the settings loop the nested driver is armed first, because pressing Info blocks in
    // the info dialog's own loop until the driver presses OK there. Cancel afterwards closes the
    // settings dialog with nothing posted.
    const std::vector<WPARAM> commands = run([](HWND d) {
        RunInModalLoop(driveDialog, &nested);
        press(d, 4);
        press(d, IDCANCEL);
    });
    EXPECT_TRUE(nested.ran);
    EXPECT_TRUE(commands.empty());
}

} // namespace
