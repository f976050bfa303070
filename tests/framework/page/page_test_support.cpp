/*
 * Support code for the page tests, built from scoped registry guards, a page harness, control
 * queries and recorders. ShowMeterSetting, AdditionalLabelsSetting and HelpFolder write a registry
 * value for their lifetime, then restore the old value or delete the one they created. OpenPage
 * creates an effect page, gives it a TestPageSite and optionally an object, then activates it
 * inside an invisible HiddenParent. close() undoes those steps in reverse order: deactivate, drop
 * the objects, drop the site, release. The query helpers send the custom control messages and
 * convert float bit patterns back; the recorders collect message-box texts and help calls in
 * function-local statics.
 */
#include "page_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "plugin_entry.h"

namespace pagetest {

namespace {
// The per-plug-in user key: a fixed prefix plus the descriptor's registry name. ShowMeterSetting's
// constructor and destructor both use it, so they touch the same key.
std::wstring pluginKey() {
    return std::wstring(L"Software\\pernitode\\") + PluginConstants().registryName();
}
} // namespace

// Gives out the same interface pointer for IUnknown and IPropertyPageSite and adds a reference for
// each success. Any other interface yields a null pointer and E_NOINTERFACE.
STDMETHODIMP TestPageSite::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPropertyPageSite) {
        *ppv = static_cast<IPropertyPageSite*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP TestPageSite::GetLocaleID(LCID* lcid) {
    if (!lcid) return E_POINTER;
    *lcid = LOCALE_USER_DEFAULT;
    return S_OK;
}

// The out pointer is nulled before failing, so a caller never reads an unset pointer.
STDMETHODIMP TestPageSite::GetPageContainer(IUnknown** container) {
    if (container) *container = nullptr;
    return E_NOTIMPL;
}

// Records whether ShowMeter existed and its old value; the default of 1 matters only when the
// value was missing. A value of 0 or more is written; a negative value deletes it. For example, −1
// leaves the page to use the plug-in's default.
ShowMeterSetting::ShowMeterSetting(int value) {
    const std::wstring path = pluginKey();
    const wchar_t* subkey = path.c_str();
    m_had = ctrltest::UserValueExists(subkey, L"ShowMeter");
    m_old = ctrltest::ReadUserDword(subkey, L"ShowMeter", 1);
    if (value >= 0) {
        ctrltest::WriteUserDword(subkey, L"ShowMeter", static_cast<DWORD>(value));
    } else {
        HKEY key;
        // If the key cannot be opened for writing, there is nothing to delete and the step is
        // skipped.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, L"ShowMeter");
            RegCloseKey(key);
        }
    }
}

// Writes back the old value, or deletes the value the constructor created, so the setting does not
// outlive the guard.
ShowMeterSetting::~ShowMeterSetting() {
    const std::wstring path = pluginKey();
    const wchar_t* subkey = path.c_str();
    if (m_had) {
        ctrltest::WriteUserDword(subkey, L"ShowMeter", m_old);
    } else {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, L"ShowMeter");
            RegCloseKey(key);
        }
    }
}

namespace {
const wchar_t kGlobalsKey[] = L"Software\\pernitode\\Globals";

void deleteUserValue(const wchar_t* subkey, const wchar_t* name) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, name);
        RegCloseKey(key);
    }
}
} // namespace

// The same save, set-or-delete and restore pattern as ShowMeterSetting, applied to
// AdditionalLabels under the shared globals key.
AdditionalLabelsSetting::AdditionalLabelsSetting(int value) {
    m_had = ctrltest::UserValueExists(kGlobalsKey, L"AdditionalLabels");
    m_old = ctrltest::ReadUserDword(kGlobalsKey, L"AdditionalLabels", 0);
    if (value >= 0)
        ctrltest::WriteUserDword(kGlobalsKey, L"AdditionalLabels", static_cast<DWORD>(value));
    else
        deleteUserValue(kGlobalsKey, L"AdditionalLabels");
}

AdditionalLabelsSetting::~AdditionalLabelsSetting() {
    if (m_had)
        ctrltest::WriteUserDword(kGlobalsKey, L"AdditionalLabels", m_old);
    else
        deleteUserValue(kGlobalsKey, L"AdditionalLabels");
}

// The window class is registered once per process, through the static initialiser. The popup has
// no WS_VISIBLE, so pages are activated inside a window that is never shown. 700 by 360 exceeds
// the page sizes the tests expect, which reach at most 362 by 284.
HiddenParent::HiddenParent() {
    static ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PageTestParent";
        return RegisterClassW(&wc);
    }();
    // The atom returned by RegisterClassW is passed in place of the class name string.
    m_hwnd = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), L"page test",
                             WS_POPUP | WS_CLIPCHILDREN, 0, 0, 700, 360, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
}

HiddenParent::~HiddenParent() {
    if (m_hwnd) DestroyWindow(m_hwnd);
}

// Stops at the first failed step and leaves m_page null, which close() checks. The site is set
// before the object, and activation is optional, so protocol tests can perform the later steps
// themselves.
OpenPage::OpenPage(int page, IUnknown* object, bool activate) {
    HRESULT hr = E_FAIL;
    IUnknown* inner = CreateEffectPage(page, nullptr, &hr);
    if (!inner) return;
    inner->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&m_page));
    if (!m_page) return;
    m_page->SetPageSite(&site);
    if (object) m_page->SetObjects(1, &object);
    if (activate) this->activate();
}

// Gets the page's size from its page information, frees the strings that call allocated, and
// activates the page non-modally into the hidden parent. The rectangle is placed at the origin
// with exactly that size.
HRESULT OpenPage::activate() {
    PROPPAGEINFO info{};
    HRESULT hr = m_page->GetPageInfo(&info);
    if (FAILED(hr)) return hr;
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszHelpFile);
    RECT rect{0, 0, info.size.cx, info.size.cy};
    return m_page->Activate(m_parent.hwnd(), &rect, FALSE);
}

// Undoes the constructor in reverse order. Nulling m_page makes a later call, such as the
// destructor's, do nothing.
void OpenPage::close() {
    if (!m_page) return;
    m_page->Deactivate();
    m_page->SetObjects(0, nullptr);
    m_page->SetPageSite(nullptr);
    m_page->Release();
    m_page = nullptr;
}

OpenPage::~OpenPage() {
    close();
}

// The page's window is the hidden parent's first child, so this returns null once the page is
// deactivated.
HWND OpenPage::window() const {
    HWND parent = m_parent.hwnd();
    return parent ? GetWindow(parent, GW_CHILD) : nullptr;
}

LRESULT OpenPage::send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendMessageW(window(), message, wParam, lParam);
}

// The control's handle goes in lParam, the way the page identifies which control sent a
// notification.
LRESULT OpenPage::notify(int id, UINT message, WPARAM wParam) const {
    return send(message, wParam, reinterpret_cast<LPARAM>(control(id)));
}

// Describes an F1 request on the given control. The message is sent synchronously, so the pointer
// to the stack structure stays valid for the whole call.
LRESULT OpenPage::help(int id) const {
    HELPINFO info{};
    info.cbSize = sizeof(info);
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = id;
    info.hItemHandle = control(id);
    return send(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

void Pump(DWORD milliseconds) {
    ctrltest::Pump(milliseconds);
}

// The fader returns its value as a float bit pattern in the message result, which is converted
// back here.
float FaderValue(HWND fader, int channel) {
    return ZephBitsToFloat(SendMessageW(fader, FDM_GETVALUE, static_cast<WPARAM>(channel), 0));
}

// wParam packs the channel in its low word and the capacity, 63, in its high word, so the 64th
// character of the zeroed buffer stays a terminator.
std::wstring FaderText(HWND fader, int channel) {
    wchar_t text[64] = {};
    SendMessageW(fader, FDM_GETVALUETEXT, MAKEWPARAM(channel, 63), reinterpret_cast<LPARAM>(text));
    return text;
}

float FaderUpperLimit(HWND fader, int channel) {
    return ZephBitsToFloat(SendMessageW(fader, FDM_GETUPPERLIMIT, static_cast<WPARAM>(channel), 0));
}

float FaderSmallStep(HWND fader, int channel) {
    return ZephBitsToFloat(SendMessageW(fader, FDM_GETSMALLSTEP, static_cast<WPARAM>(channel), 0));
}

int FaderMode(HWND fader) {
    return static_cast<int>(SendMessageW(fader, FDM_GETMODE, 0, 0));
}

bool ButtonState(HWND button) {
    return SendMessageW(button, BTM_GETSTATE, 0, 0) != 0;
}

int MarkerKind(HWND plot, int marker) {
    return static_cast<int>(SendMessageW(plot, PTM_GETMARKERKIND, marker, 0));
}

float MarkerPos(HWND plot, int marker) {
    return ZephBitsToFloat(SendMessageW(plot, PTM_GETMARKERPOS, marker, 0));
}

std::wstring RowText(HWND row, int index) {
    wchar_t text[64] = {};
    SendMessageW(row, BRM_GETTEXT, MAKEWPARAM(index, 63), reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring ButtonText(HWND button, int state) {
    wchar_t text[64] = {};
    SendMessageW(button, BTM_GETTEXT, MAKEWPARAM(state, 63), reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring WindowText(HWND window) {
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

// Each byte becomes one wide character, which gives the right text for ASCII.
std::wstring Widen(const char* text) {
    return std::wstring(text, text + strlen(text));
}

std::wstring ClassName(HWND window) {
    wchar_t text[128] = {};
    GetClassNameW(window, text, 128);
    return text;
}

// The window's screen rectangle is mapped into its parent's client coordinates; the two corners
// are two points.
RECT ChildRect(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Writes a 16-bit PCM file holding a 441 Hz sine at `peak` times full scale, with the same sample
// in every channel. For example, rate 44100, 2 channels and 1 second give 44100 frames and 88200
// samples, so dataBytes is 176400, blockAlign 4 and byteRate 176400; each cycle is exactly 100
// samples.
bool WriteSineWav(const std::wstring& path, int rate, int channels, double seconds, double peak) {
    const int frames = static_cast<int>(rate * seconds);
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
    const double kPi = 3.14159265358979323846;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(std::lround(peak * 32767.0 * std::sin(2.0 * kPi * 441.0 * i / rate)));
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    // The 36 bytes are "WAVE" (4), the fmt chunk header and body (8 + 16) and the data chunk
    // header (8).
    const uint32_t riffBytes = 36 + dataBytes;
    const uint16_t format = 1, bits = 16, blockAlign = static_cast<uint16_t>(2 * channels),
                   channelCount = static_cast<uint16_t>(channels);
    const uint32_t fmtBytes = 16, sampleRate = static_cast<uint32_t>(rate),
                   byteRate = sampleRate * blockAlign;
    bool ok = fwrite("RIFF", 1, 4, f) == 4 && fwrite(&riffBytes, 4, 1, f) == 1 &&
              fwrite("WAVEfmt ", 1, 8, f) == 8 && fwrite(&fmtBytes, 4, 1, f) == 1 &&
              fwrite(&format, 2, 1, f) == 1 && fwrite(&channelCount, 2, 1, f) == 1 &&
              fwrite(&sampleRate, 4, 1, f) == 1 && fwrite(&byteRate, 4, 1, f) == 1 &&
              fwrite(&blockAlign, 2, 1, f) == 1 && fwrite(&bits, 2, 1, f) == 1 &&
              fwrite("data", 1, 4, f) == 4 && fwrite(&dataBytes, 4, 1, f) == 1 &&
              fwrite(samples.data(), 2, samples.size(), f) == samples.size();
    // fclose's result is checked as well, so a failed final flush also reports false.
    return fclose(f) == 0 && ok;
}

// Builds candidate handle values from an index (bits 0–15), a type from kTypes (bits 16–23) and a
// generation (bits 24–31), and counts those GetObjectType accepts. One extra brush is then created
// and counted. Only if the total rises by exactly one is the scan trusted; it returns the count
// without the brush, or −1 otherwise.
long CountGdiObjects() {
    static const unsigned kTypes[] = {0x01, 0x04, 0x08, 0x09, 0x0a, 0x10, 0x21,
                                      0x26, 0x30, 0x41, 0x46, 0x50, 0x66};
    auto count = [] {
        long n = 0;
        for (unsigned index = 0; index < 0x4000; ++index)
            for (unsigned type : kTypes)
                for (unsigned generation = 0; generation < 0x100; ++generation) {
                    const ULONG_PTR h = index | type << 16 | generation << 24;
                    if (GetObjectType(reinterpret_cast<HGDIOBJ>(h))) ++n;
                }
        return n;
    };
    const long before = count();
    HBRUSH probe = CreateSolidBrush(RGB(1, 2, 3));
    const long with = count();
    DeleteObject(probe);
    return with == before + 1 ? before : -1;
}

// GetTempPathW returns the folder with a trailing backslash, so the name is appended directly.
std::wstring TempPath(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name;
}

// The ShowMeter guard is declared first, so the page closes while the setting still holds. The
// page is not activated; only its information is read. Height 284 is expected for every case. The
// help file is a non-null empty string, and a second call with a null pointer must fail with
// E_POINTER.
void ExpectPageInfo(IUnknown* object, const PageInfoCase& c) {
    ShowMeterSetting meter(c.showMeter);
    OpenPage page(c.page, object, false);
    ASSERT_TRUE(page.page()) << "case " << c.name;
    PROPPAGEINFO info{};
    ASSERT_EQ(page.page()->GetPageInfo(&info), S_OK) << "case " << c.name;
    EXPECT_EQ(info.cb, sizeof(PROPPAGEINFO)) << "case " << c.name;
    EXPECT_EQ(info.size.cx, c.cx) << "case " << c.name;
    EXPECT_EQ(info.size.cy, 284) << "case " << c.name;
    EXPECT_STREQ(info.pszTitle, c.title) << "case " << c.name;
    EXPECT_EQ(info.dwHelpContext, c.context) << "case " << c.name;
    ASSERT_TRUE(info.pszHelpFile) << "case " << c.name;
    EXPECT_STREQ(info.pszHelpFile, L"") << "case " << c.name;
    EXPECT_EQ(info.pszDocString, nullptr) << "case " << c.name;
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszHelpFile);
    EXPECT_EQ(page.page()->GetPageInfo(nullptr), E_POINTER) << "case " << c.name;
}

// Opens and activates a separate page for each case, and compares class name and caption exactly,
// including case.
void ExpectChildren(IUnknown* object, const ChildCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const ChildCase& c = cases[i];
        OpenPage page(c.page, object);
        HWND child = page.control(c.id);
        ASSERT_NE(child, nullptr) << "case page " << c.page << " id " << c.id;
        EXPECT_EQ(ClassName(child), std::wstring(c.windowClass)) << "case page " << c.page << " id " << c.id;
        EXPECT_EQ(WindowText(child), std::wstring(c.caption)) << "case page " << c.page << " id " << c.id;
    }
}

// A function-local static, so it exists before first use whatever order the files' statics are
// initialised in.
std::vector<HelpRecord>& RecordedHelp() {
    static std::vector<HelpRecord> calls;
    return calls;
}

std::vector<std::wstring>& RecordedBoxTexts() {
    static std::vector<std::wstring> texts;
    return texts;
}

// The handler records each text, with null stored as an empty string, and answers IDOK as if the
// user had confirmed. The list is emptied as the guard starts.
RecordedMessageBoxes::RecordedMessageBoxes() {
    SetMessageBoxHandler([](HWND, const wchar_t* text, const wchar_t*, UINT) {
        RecordedBoxTexts().emplace_back(text ? text : L"");
        return IDOK;
    });
    RecordedBoxTexts().clear();
}

// Records the call, with a null path stored as an empty string, and reports success.
BOOL RecordHelp(HWND window, const wchar_t* path, UINT command, ULONG_PTR data) {
    RecordedHelp().push_back({path ? path : L"", command, data, window});
    return TRUE;
}

// Opens or creates the series key under the local machine hive. It keeps the previous HelpDir only
// if that value was a string, then writes the new folder; the byte count includes the terminator.
HelpFolder::HelpFolder(const wchar_t* folder, const wchar_t* seriesKey) {
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, seriesKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr,
                    &m_key, nullptr);
    // The read is limited to one character less than the buffer holds.
    DWORD type = 0, size = sizeof(m_old) - sizeof(wchar_t);
    m_had = RegQueryValueExW(m_key, L"HelpDir", nullptr, &type, reinterpret_cast<BYTE*>(m_old), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ;
    RegSetValueExW(m_key, L"HelpDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                   static_cast<DWORD>((wcslen(folder) + 1) * sizeof(wchar_t)));
}

// Puts back the saved folder, or deletes the value if none was saved, and then closes the key.
HelpFolder::~HelpFolder() {
    if (m_had)
        RegSetValueExW(m_key, L"HelpDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_old),
                       static_cast<DWORD>((wcslen(m_old) + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(m_key, L"HelpDir");
    RegCloseKey(m_key);
}

} // namespace pagetest
