// Pages under test: the pages of the plug-in compiled into the test program (with its resources),
// created through its page factory, in a page site on a hidden parent window; a recording MIDI
// output; readings of the control library's controls; a page test's fixture with the enable rules
// of an Output switch.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <ocidl.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ctrl_test_support.h"
#include "effect_page.h"
#include "message_box.h"
#include "midi_out.h"
#include "param_mapping.h"
#include "wave_formats.h"

namespace pagetest {

// An effect's parameter object with the operations that reach files and MIDI ports recorded. A
// load applies factory program `loadPreset` and tells the editors, as the file part does. Both
// slots start with factory program 0, as the filter leaves them.
template <class Params> class RecordingParams : public Params {
public:
    explicit RecordingParams(int preset) : loadPreset(preset) {
        this->SetCurrentSlotIndex(1);
        this->LoadFactoryProgram(0);
        this->SetCurrentSlotIndex(0);
        this->LoadFactoryProgram(0);
    }
    HRESULT LoadProgramFile(const char* path) override {
        loaded.emplace_back(path ? path : "");
        this->LoadFactoryProgram(loadPreset);
        this->NotifyEditors(0);
        return S_OK;
    }
    HRESULT SaveProgramFile(const char* path) override {
        saved.emplace_back(path ? path : "");
        return S_OK;
    }
    HRESULT OpenMidiPorts() override {
        ++openMidiPortsCalls;
        return S_OK;
    }

    std::vector<std::string> loaded, saved;
    int openMidiPortsCalls = 0;
    int loadPreset;
};

// The RecordingParams of an effect's parameter object `Params`, with its private interface `Face`
// as face(); a load applies factory program `kLoadPreset`.
template <class Params, class Face, int kLoadPreset> class RecordingEffect : public RecordingParams<Params> {
public:
    RecordingEffect() : RecordingParams<Params>(kLoadPreset) {}
    Face* face() { return static_cast<Face*>(static_cast<void*>(this->privateInterface())); }
};

class RecordingMidiOut : public MidiOut {
public:
    bool isOpen() const override { return true; }
    void sendShortMessage(uint32_t message) override { messages.push_back(message); }
    std::vector<uint32_t> messages;
};

class TestPageSite : public IPropertyPageSite {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs); }
    STDMETHODIMP_(ULONG) Release() override { return InterlockedDecrement(&refs); }
    STDMETHODIMP OnStatusChange(DWORD flags) override {
        statusChanges.push_back(flags);
        return S_OK;
    }
    STDMETHODIMP GetLocaleID(LCID* lcid) override;
    STDMETHODIMP GetPageContainer(IUnknown** container) override;
    STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
    LONG refs = 0;
    std::vector<DWORD> statusChanges;
};

// "ShowMeter" of the plug-in compiled in, for one test (a negative value deletes it), restored afterwards.
class ShowMeterSetting {
public:
    explicit ShowMeterSetting(int value);
    ~ShowMeterSetting();

private:
    bool m_had;
    DWORD m_old;
};

// "AdditionalLabels" under HKEY_CURRENT_USER "Software\pernitode\Globals" for one test (a
// negative value deletes it), restored afterwards. Tests that use it take the ctest resource lock
// user_settings_Globals.
class AdditionalLabelsSetting {
public:
    explicit AdditionalLabelsSetting(int value);
    ~AdditionalLabelsSetting();
    AdditionalLabelsSetting(const AdditionalLabelsSetting&) = delete;
    AdditionalLabelsSetting& operator=(const AdditionalLabelsSetting&) = delete;

private:
    bool m_had;
    DWORD m_old;
};

// Message boxes answered IDOK without showing, for one test; the handler before is put back.
class OkMessageBoxes {
public:
    OkMessageBoxes()
        : m_old(SetMessageBoxHandler([](HWND, const wchar_t*, const wchar_t*, UINT) { return IDOK; })) {}
    ~OkMessageBoxes() { SetMessageBoxHandler(m_old); }
    OkMessageBoxes(const OkMessageBoxes&) = delete;
    OkMessageBoxes& operator=(const OkMessageBoxes&) = delete;

private:
    MessageBoxHandler m_old;
};

// Message boxes answered IDOK without showing, their texts recorded in RecordedBoxTexts() from
// an empty record, for one test; no handler afterwards.
std::vector<std::wstring>& RecordedBoxTexts();
class RecordedMessageBoxes {
public:
    RecordedMessageBoxes();
    ~RecordedMessageBoxes() { SetMessageBoxHandler(nullptr); }
    RecordedMessageBoxes(const RecordedMessageBoxes&) = delete;
    RecordedMessageBoxes& operator=(const RecordedMessageBoxes&) = delete;
};

// The WM_COMMAND wParam of menu command `id`.
inline WPARAM Command(WORD id) {
    return MAKEWPARAM(id, 1);
}

// A hidden top-level window.
class HiddenParent {
public:
    HiddenParent();
    ~HiddenParent();
    HWND hwnd() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};

// One page (1 or 2) created through the module's page factory, sited, connected and
// activated on a hidden parent.
class OpenPage {
public:
    OpenPage(int page, IUnknown* object, bool activate = true);
    ~OpenPage();
    IPropertyPage* page() const { return m_page; }
    // The page object behind the interface (this program holds the page's code).
    EffectPage* object() const { return static_cast<EffectPage*>(static_cast<CBasePropertyPage*>(m_page)); }
    HWND window() const;
    HWND control(int id) const { return GetDlgItem(window(), id); }
    HRESULT activate();
    void close();
    // Messages sent to the page window go through its dialog procedure.
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) const;
    // Sends notification `message` as control `id` would.
    LRESULT notify(int id, UINT message, WPARAM wParam) const;
    // Sends WM_HELP as F1 over control `id` does.
    LRESULT help(int id) const;
    TestPageSite site;

private:
    HiddenParent m_parent;
    IPropertyPage* m_page = nullptr;
};

// One expectation of a page's GetPageInfo with "ShowMeter" set to `showMeter` (negative: missing).
struct PageInfoCase {
    const char* name;
    int showMeter;
    int page;
    LONG cx;
    const wchar_t* title;
    DWORD context;
};
// Opens the page on `object` and checks its size (cx by the case, cy the editor's 284), title and
// help context, with the structure's size and the framework's empty help file and no doc string.
void ExpectPageInfo(IUnknown* object, const PageInfoCase& c);

// The help viewer as a recorder: each request the page makes, in order.
struct HelpRecord {
    std::wstring path;
    UINT command;
    ULONG_PTR data;
    HWND window;
};
std::vector<HelpRecord>& RecordedHelp();
// Installs with SetWinHelpHandler: appends to RecordedHelp().
BOOL RecordHelp(HWND window, const wchar_t* path, UINT command, ULONG_PTR data);
// The help viewer as RecordHelp for one test, from an empty record; the real viewer afterwards.
class RecordedHelpRequests {
public:
    RecordedHelpRequests() {
        SetWinHelpHandler(RecordHelp);
        RecordedHelp().clear();
    }
    ~RecordedHelpRequests() { SetWinHelpHandler(nullptr); }
    RecordedHelpRequests(const RecordedHelpRequests&) = delete;
    RecordedHelpRequests& operator=(const RecordedHelpRequests&) = delete;
};

// "HelpDir" of the pack's series key (HKEY_LOCAL_MACHINE) for one test, put back afterwards. The
// page tests that set it are desktop tests, so the desktop lock keeps them one at a time.
class HelpFolder {
public:
    explicit HelpFolder(const wchar_t* folder, const wchar_t* seriesKey = L"Software\\pernitode\\ZephLine");
    ~HelpFolder();

private:
    HKEY m_key = nullptr;
    bool m_had = false;
    wchar_t m_old[MAX_PATH + 1] = {};
};

// A control of a page: the page, its id, window class and caption.
struct ChildCase {
    int page, id;
    const wchar_t* windowClass;
    const wchar_t* caption;
};
// Opens each case's page on `object` and checks that the control is there with its class and
// caption.
void ExpectChildren(IUnknown* object, const ChildCase* cases, size_t count);
template <size_t N> void ExpectChildren(IUnknown* object, const ChildCase (&cases)[N]) {
    ExpectChildren(object, cases, N);
}

// Processes this thread's messages (posted refreshes, timers).
void Pump(DWORD milliseconds = 60);

// Fader readings.
float FaderValue(HWND fader, int channel);
std::wstring FaderText(HWND fader, int channel);
float FaderUpperLimit(HWND fader, int channel);
float FaderSmallStep(HWND fader, int channel);
int FaderMode(HWND fader);
bool ButtonState(HWND button);
// A plot's marker: its kind and its position.
int MarkerKind(HWND plot, int marker);
float MarkerPos(HWND plot, int marker);
// The text of row `index` of a button row, and of state `state` (0, 1) of a two-state button.
std::wstring RowText(HWND row, int index);
std::wstring ButtonText(HWND button, int state);
std::wstring WindowText(HWND window);
// An ASCII text as a wide one.
std::wstring Widen(const char* text);
std::wstring ClassName(HWND window);
// Rectangle of a child in its parent's client coordinates.
RECT ChildRect(HWND child);

// A 16-bit PCM sine WAV of `seconds` at `rate` with `channels` and peak amplitude `peak` (0..1).
bool WriteSineWav(const std::wstring& path, int rate, int channels, double seconds, double peak);
std::wstring TempPath(const wchar_t* name);

// Live GDI objects of the process. The system offers no count here (GetGuiResources answers 0),
// so the handle table is probed: a handle is its table index in the low 16 bits, the object type
// in the next 8 and a generation in the top 8. -1 when a new brush is not counted (another layout).
long CountGdiObjects();

// One input and Output switch setting and what the page shows with it: whether the switch can be
// used, whether it shows stereo, and whether the control that only a stereo output uses is enabled.
struct OutputEnableCase {
    const char* name;
    int inputChannels;
    BYTE outputSwitch;
    bool outputEnabled, shownStereo, dependentEnabled;
};

// The Output switch of a page with a control that only a stereo output uses: a stereo input makes
// a stereo output whatever the switch says (the switch disabled and shown stereo, the control
// enabled); with a mono input the switch decides.
inline constexpr OutputEnableCase kOutputSwitchCases[] = {
    {"stereo input, switch mono", 2, 0, false, true, true},
    {"stereo input, switch stereo", 2, 1, false, true, true},
    {"mono input, switch mono", 1, 0, true, false, false},
    {"mono input, switch stereo", 1, 1, true, true, true},
};

// A fader of a page and the group of the interface `Face` it moves: its control id and name, the
// group's get and format operations (as EffectPageTest's value and text read them) and its
// controller. A test's row derives from it to add what it checks the fader against.
template <class Face> struct FaderGroup {
    int id;
    const char* name;
    HRESULT (STDMETHODCALLTYPE Face::*get)(float*);
    HRESULT (STDMETHODCALLTYPE Face::*format)(char*);
    int controller;
};

// A page test's fixture: `Recording` (a RecordingParams with `face()`, its private interface) with
// the recording MIDI output, "ShowMeter" set to `kShowMeter` for each test, and the filter's part of
// a new input.
template <class Recording, int kShowMeter = 1> class EffectPageTest : public ::testing::Test {
protected:
    void SetUp() override { params.SetMidiOut(&midi); }
    void TearDown() override {
        params.SetMidiOut(nullptr);
        params.SetWaveFormat(nullptr, 0);
    }
    // A new input format, and the notification the filter sends with it.
    void connectInput(const WAVEFORMATEX& format) {
        m_input = format;
        params.SetWaveFormat(&m_input, 0);
        params.NotifyEditors(0);
        Pump();
    }
    // 16-bit PCM of `channels` at 44.1 kHz.
    void connectInput(int channels) { connectInput(Pcm(44100, channels)); }
    auto* p() { return params.face(); }

    // The stored value and the text of the group that row `f` reaches through its `get` and
    // `format` members.
    template <class Row> float value(const Row& f) {
        float v = -1;
        (p()->*f.get)(&v);
        return v;
    }
    template <class Row> std::wstring text(const Row& f) {
        char buffer[kParamTextChars] = {};
        (p()->*f.format)(buffer);
        return Widen(buffer);
    }

    // The fader of row `f` (a FaderGroup) moved to `moved` on channel 0, then the text `typed`
    // into it: each stores its value (`stored` for the text, the group's inverse mapping of it),
    // sends it as the row's controller on MIDI channel 1, and the fader shows the stored value and
    // the group's text.
    template <class Row>
    void expectMovedAndTyped(OpenPage& page, const Row& f, float moved, const wchar_t* typed, float stored) {
        HWND control = page.control(f.id);
        ASSERT_TRUE(control) << "case " << f.name;
        midi.messages.clear();
        page.notify(f.id, FDN_VALUE0, static_cast<WPARAM>(ZephFloatToBits(moved)));
        EXPECT_EQ(value(f), moved) << "case " << f.name << " moved";
        EXPECT_EQ(FaderValue(control, 0), moved) << "case " << f.name << ": the page shows the stored value";
        EXPECT_EQ(FaderText(control, 0), text(f)) << "case " << f.name << " moved";
        page.notify(f.id, FDN_TEXT0, reinterpret_cast<WPARAM>(typed));
        EXPECT_EQ(value(f), stored) << "case " << f.name << " typed";
        EXPECT_EQ(FaderValue(control, 0), stored) << "case " << f.name << " typed";
        EXPECT_EQ(FaderText(control, 0), text(f)) << "case " << f.name << " typed";
        ASSERT_EQ(midi.messages.size(), 2u) << "case " << f.name;
        for (int sent = 0; sent < 2; ++sent) {
            const int data = static_cast<int>((sent == 0 ? moved : stored) * 127);
            EXPECT_EQ(midi.messages[sent],
                      0xB0u | static_cast<uint32_t>(f.controller) << 8 | static_cast<uint32_t>(data) << 16)
                << "case " << f.name << " message " << sent;
        }
    }

    // Each case sets the Output switch (control `outputId`), connects its input and reads the switch
    // and control `dependentId`; `more(c)` adds the page's own readings.
    template <size_t N, class More>
    void expectOutputEnables(OpenPage& page, int outputId, int dependentId,
                             const OutputEnableCase (&cases)[N], More more) {
        HWND output = page.object()->control(outputId), dependent = page.object()->control(dependentId);
        for (const OutputEnableCase& c : cases) {
            p()->SetOutput(c.outputSwitch);
            connectInput(c.inputChannels);
            EXPECT_EQ(IsWindowEnabled(output) != FALSE, c.outputEnabled) << "case " << c.name;
            EXPECT_EQ(ButtonState(output), c.shownStereo) << "case " << c.name;
            EXPECT_EQ(IsWindowEnabled(dependent) != FALSE, c.dependentEnabled) << "case " << c.name;
            more(c);
        }
    }
    template <size_t N>
    void expectOutputEnables(OpenPage& page, int outputId, int dependentId,
                             const OutputEnableCase (&cases)[N]) {
        expectOutputEnables(page, outputId, dependentId, cases, [](const OutputEnableCase&) {});
    }
    // kOutputSwitchCases on the switch `outputId` and its stereo control `dependentId`.
    template <class More>
    void expectOutputSwitchRules(OpenPage& page, int outputId, int dependentId, More more) {
        expectOutputEnables(page, outputId, dependentId, kOutputSwitchCases, more);
    }
    void expectOutputSwitchRules(OpenPage& page, int outputId, int dependentId) {
        expectOutputEnables(page, outputId, dependentId, kOutputSwitchCases);
    }
    // With a mono input and the switch on mono, two clicks on the switch turn control `dependentId`
    // on and off. Returns what the clicks sent as MIDI.
    std::vector<uint32_t> expectOutputClicksToggle(OpenPage& page, int outputId, int dependentId) {
        p()->SetOutput(0);
        connectInput(1);
        const size_t before = midi.messages.size();
        HWND dependent = page.object()->control(dependentId);
        page.notify(outputId, BTN_CLICKED, 0);
        EXPECT_TRUE(IsWindowEnabled(dependent)) << "after one click";
        page.notify(outputId, BTN_CLICKED, 0);
        EXPECT_FALSE(IsWindowEnabled(dependent)) << "after two clicks";
        return std::vector<uint32_t>(midi.messages.begin() + static_cast<std::ptrdiff_t>(before),
                                     midi.messages.end());
    }

    ShowMeterSetting meter{kShowMeter};
    Recording params;
    RecordingMidiOut midi;
    WAVEFORMATEX m_input{};
};

} // namespace pagetest
