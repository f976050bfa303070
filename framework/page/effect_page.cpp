#include "effect_page.h"

#include <windowsx.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "button_logic.h"
#include "fader_scale.h"
#include "help/help.h"
#include "platform/dshow/factory.h"
#include "text_format.h"

namespace {

// The path of an effect-program file as the parameter interface takes it (ANSI code page). A
// name the code page cannot spell is replaced by the file's short name when it has one; failing
// that the mangled name cannot be opened or created, and the file operation says so.
void programFilePath(const wchar_t* path, char* out, int capacity) {
    BOOL lossy = FALSE;
    out[0] = 0;
    int n = WideCharToMultiByte(CP_ACP, 0, path, -1, out, capacity, nullptr, &lossy);
    if (n > 0 && !lossy) return;
    wchar_t shortPath[MAX_PATH];
    const DWORD length = GetShortPathNameW(path, shortPath, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        lossy = FALSE;
        n = WideCharToMultiByte(CP_ACP, 0, shortPath, -1, out, capacity, nullptr, &lossy);
        if (n > 0 && !lossy) return;
    }
    n = WideCharToMultiByte(CP_ACP, 0, path, -1, out, capacity, nullptr, nullptr);
    out[n > 0 ? n - 1 : capacity - 1] = 0;
}

bool isStaticClass(const wchar_t* windowClass) {
    return windowClass && wcscmp(windowClass, L"STATIC") == 0;
}

bool isClass(const wchar_t* windowClass, const wchar_t* name) {
    return windowClass && _wcsicmp(windowClass, name) == 0;
}

// A REG_DWORD switch under HKEY_CURRENT_USER "Software\pernitode\" + keyName: nonzero is on;
// `missing` when the key or value is absent or is not a 4-byte DWORD.
bool readUserSwitch(const wchar_t* keyName, const wchar_t* valueName, bool missing) {
    std::wstring key = L"Software\\pernitode\\";
    key += keyName ? keyName : L"";
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return missing;
    DWORD value = 0, type = 0, size = sizeof(value);
    const LONG rc =
        RegQueryValueExW(handle, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(handle);
    if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return missing;
    return value != 0;
}

HWND createChild(HWND page, const wchar_t* windowClass, const wchar_t* text, DWORD style, int left, int top,
                 int width, int height, int id) {
    return CreateWindowExW(0, windowClass, text, style, left, top, width, height, page,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance(), nullptr);
}

HWND findWindow(const std::vector<std::pair<int, HWND>>& windows, int id) {
    for (const auto& w : windows)
        if (w.first == id) return w.second;
    return nullptr;
}

// Label heights and the value-label text bound of the additional labels.
constexpr int kLabelHeight = 15;
constexpr int kValueLabelChars = 40;
constexpr int kValueLabelIdOffset = 1000;

// The height of a labelled control, between its caption label and its value label. A button row
// keeps the height of its rows (24 pixels each, below the 16-pixel caption that the caption label
// above now carries): the labels lengthen it rather than cut or cover its last row. Every other
// control gives the labels 15 pixels at each end of its rectangle.
int labelledControlHeight(const ControlLayout& row) {
    const int height = row.bottom - row.top;
    if (isClass(row.windowClass, ZEPHCTRL_BUTTONROW))
        return height - logic::buttonFaceTop(row.caption && row.caption[0]);
    return height - 2 * kLabelHeight;
}

} // namespace

bool ReadShowMeter(const wchar_t* registryName, bool missing) {
    return readUserSwitch(registryName, L"ShowMeter", missing);
}

bool ReadAdditionalLabels() {
    return readUserSwitch(L"Globals", L"AdditionalLabels", false);
}

void ShowValueLabel(EffectPage& page, int controlId) {
    page.showValueLabel(controlId);
}

EffectPage::EffectPage(const PluginDescriptor& plugin, const EditorLayout& layout, IUnknown* outer,
                       int pageIndex)
    : CBasePropertyPage(plugin.name, outer, 101 + pageIndex, 1 + pageIndex), m_plugin(plugin),
      m_source(layout), m_pageIndex(pageIndex),
      m_showMeter(plugin.meter == MeterKind::ShowMeter &&
                  ReadShowMeter(plugin.registryName(), plugin.showMeterDefault)),
      m_additionalLabels(plugin.layout == InterfaceLayout::C && ReadAdditionalLabels()) {
    if (!layout.popups && layout.popupRule) m_popups = HelpPopupsOf(*layout.popupRule, plugin.helpBase);
}

const HelpPopup* EffectPage::popups() const {
    return m_source.popups ? m_source.popups : m_popups.empty() ? nullptr : m_popups.data();
}

EffectPage::~EffectPage() {
    if (m_namePlate) DeleteObject(m_namePlate);
}

HWND EffectPage::control(int id) const {
    HWND page = PageWindow();
    if (!page) return nullptr;
    if (HWND own = findWindow(m_controls, id)) return own;
    // A window the effect made itself; a value label that shares the id is no control.
    HWND other = GetDlgItem(page, id);
    for (const auto& label : m_valueLabels)
        if (label.second == other) return nullptr;
    return other;
}

HWND EffectPage::valueLabel(int controlId) const {
    return PageWindow() ? findWindow(m_valueLabels, controlId) : nullptr;
}

void EffectPage::showValueLabel(int controlId) {
    HWND label = m_additionalLabels ? valueLabel(controlId) : nullptr;
    const ControlLayout* row = m_layout.row(controlId);
    HWND c = control(controlId);
    if (!label || !row || !c) return;
    // The controls' text getters copy at most the given length and terminate only a shorter text.
    wchar_t text[kValueLabelChars + 1] = {};
    const WPARAM bound = static_cast<WPARAM>(kValueLabelChars) << 16;
    if (isClass(row->windowClass, ZEPHCTRL_FADER)) {
        wchar_t format[kValueLabelChars + 1] = {};
        wchar_t value[kValueLabelChars + 1] = {};
        SendMessageW(c, FDM_GETFORMAT, bound, reinterpret_cast<LPARAM>(format));
        SendMessageW(c, FDM_GETVALUETEXT, bound, reinterpret_cast<LPARAM>(value));
        const std::wstring shown = logic::applyUnitFormat(format, value);
        wcsncpy(text, shown.c_str(), kValueLabelChars);
    } else if (isClass(row->windowClass, ZEPHCTRL_BUTTONROW)) {
        const LRESULT selected = SendMessageW(c, BRM_GETSELECTION, 0, 0);
        SendMessageW(c, BRM_GETTEXT, bound | static_cast<WORD>(selected), reinterpret_cast<LPARAM>(text));
    } else if (isClass(row->windowClass, ZEPHCTRL_BUTTON)) {
        const LRESULT state = SendMessageW(c, BTM_GETSTATE, 0, 0) ? 1 : 0;
        SendMessageW(c, BTM_GETTEXT, bound | static_cast<WORD>(state), reinterpret_cast<LPARAM>(text));
    } else {
        return;
    }
    text[kValueLabelChars] = 0;
    SetWindowTextW(label, text);
}

bool EffectPage::knowsControl(int id) const {
    if (id == 0 || id == ID_EDITOR_REFRESH || m_layout.row(id)) return true;
    for (int i = 0; m_source.foreignIds && i < m_source.foreignIdCount; ++i)
        if (m_source.foreignIds[i] == id) return true;
    return false;
}

void EffectPage::refresh(int id) {
    if (!connected() || !PageWindow() || !knowsControl(id)) return;
    if (id == ID_EDITOR_REFRESH) showCurrentSlot();
    RefreshControls(id);
}

void EffectPage::showCurrentSlot() {
    // The slot may have been chosen on the other page, or restored with the filter's state: the bar
    // shows, and its A and B buttons act on, the parameter object's slot.
    tagDlgInfo* info = frame();
    const int slot = m_params.currentSlot();
    if (!info || slot < 0 || info->abSlot == slot) return;
    info->abSlot = slot;
    DialogRedawButtons(info, DMS_NONE);
}

// ---- IPropertyPage ------------------------------------------------------------------------------

STDMETHODIMP EffectPage::GetPageInfo(PROPPAGEINFO* info) {
    if (!info) return E_POINTER;
    wchar_t title[128] = {};
    if (LoadStringW(ModuleInstance(), static_cast<UINT>(TitleId()), title, 128) <= 0) {
        const wchar_t* fallback = m_pageIndex == 0 ? m_plugin.name : m_plugin.page2Title;
        wcsncpy(title, fallback ? fallback : L"", 127);
    }
    wchar_t helpPath[kHelpPathChars] = {};
    const HelpConfig help = HelpConfigOf(m_plugin);
    if (!ReadHelpPath(help, helpPath)) helpPath[0] = 0;

    LPOLESTR titleCopy = CoTaskStringCopy(title);
    if (!titleCopy) return E_OUTOFMEMORY;
    LPOLESTR helpCopy = CoTaskStringCopy(helpPath);
    if (!helpCopy) {
        CoTaskMemFree(titleCopy);
        return E_OUTOFMEMORY;
    }
    const RECT& client = m_source.frame->clientRect;
    info->cb = sizeof(PROPPAGEINFO);
    info->pszTitle = titleCopy;
    info->size.cx = client.right + (m_showMeter ? kMeterColumnWidth : 0);
    info->size.cy = client.bottom;
    info->pszDocString = nullptr;
    info->pszHelpFile = helpCopy;
    info->dwHelpContext = static_cast<DWORD>(help.contextBase + m_pageIndex);
    return S_OK;
}

HRESULT EffectPage::OnConnect(IUnknown* object) {
    if (!object) return E_POINTER;
    if (connected()) OnDisconnect();
    const HRESULT hr = m_params.connect(object, m_plugin);
    if (FAILED(hr)) return E_NOINTERFACE;
    if (HWND page = PageWindow()) {
        m_params.registerEditorWindow(page, ID_EDITOR_REFRESH);
        refresh(ID_EDITOR_REFRESH);
    }
    if (m_showMeter) m_params.setMeterActive(1);
    return S_OK;
}

HRESULT EffectPage::OnDisconnect() {
    if (!connected()) return E_UNEXPECTED;
    if (HWND page = PageWindow()) m_params.registerEditorWindow(page, 0);
    // The meter stays on for the filter's other pages; switching it on again resets the peak hold.
    if (m_showMeter) m_params.setMeterActive(1);
    m_params.release();
    return S_OK;
}

HRESULT EffectPage::OnActivate() {
    if (HWND page = PageWindow()) {
        if (connected()) m_params.registerEditorWindow(page, ID_EDITOR_REFRESH);
        refresh(ID_EDITOR_REFRESH);
    }
    return S_OK;
}

HRESULT EffectPage::OnDeactivate() {
    return S_OK;
}

// ---- page operations ------------------------------------------------------------------------------

int EffectPage::InitLayout() {
    m_layout.build(m_source, m_showMeter, m_plugin.registryName());
    // The settings dialog offers only what the plug-in has: no MIDI groups without MIDI.
    tagDlgInfo* info = frame();
    if (info && !m_plugin.midi) info->options &= static_cast<BYTE>(~DLGO_MIDI);
    return 1;
}

int EffectPage::CreateControls() {
    HWND page = PageWindow();
    tagDlgInfo* info = frame();
    if (!page || !info) return 1;
    SetWindowTextW(page, ZEPH_EDITOR_TEXT);
    m_controls.clear();
    m_valueLabels.clear();
    const std::vector<ControlLayout>& rows = m_layout.rows();
    // The meter row closes the layout copy; it never gets labels: its 24-pixel buttons would have
    // no height left, and its labels' ids would be those of the first controls' labels.
    const size_t meterRows = m_showMeter && rows.size() >= 3 ? rows.size() - 3 : rows.size();
    for (size_t i = 0; i < rows.size(); ++i) {
        const ControlLayout& row = rows[i];
        const int width = row.right - row.left;
        if (isStaticClass(row.windowClass)) {
            const DWORD style = m_additionalLabels ? WS_CHILD | WS_VISIBLE : WS_CHILD;
            createChild(page, row.windowClass, row.caption, style, row.left, row.top, width,
                        row.bottom - row.top, row.id);
            continue;
        }
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        HWND child = nullptr;
        if (!m_additionalLabels || i >= meterRows) {
            child = createChild(page, row.windowClass, row.caption, style, row.left, row.top, width,
                                row.bottom - row.top, row.id);
        } else {
            const std::wstring caption = row.caption ? row.caption : L"";
            if (!caption.empty())
                createChild(page, L"STATIC", (caption + L":").c_str(), WS_CHILD | WS_VISIBLE, row.left,
                            row.top, width, kLabelHeight, -1);
            const int top = row.top + kLabelHeight, height = labelledControlHeight(row);
            child = createChild(page, row.windowClass, L"", style, row.left, top, width, height, row.id);
            if (child) SendMessageW(child, CTLM_SETSKIN, 0, info->skin);
            HWND label = createChild(page, L"STATIC", caption.c_str(), WS_CHILD | WS_VISIBLE, row.left,
                                     top + height, width, kLabelHeight, row.id + kValueLabelIdOffset);
            if (child) m_controls.emplace_back(row.id, child);
            if (label) m_valueLabels.emplace_back(row.id, label);
            continue;
        }
        if (child) {
            SendMessageW(child, CTLM_SETSKIN, 0, info->skin);
            m_controls.emplace_back(row.id, child);
        }
    }
    m_timerRunning = SetTimer(page, kMeterTimerId, kMeterTimerMs, nullptr) != 0;
    for (int i = 0; m_source.faders && i < m_source.faderCount; ++i) {
        const FaderSetup& f = m_source.faders[i];
        HWND fader = control(f.id);
        if (!fader) continue;
        SetFaderDefault(fader, 0, f.defaultValue);
        SetFaderSteps(fader, 0, f.scaleStep, f.smallStep, f.bigStep, false);
        SetFaderFormat(fader, 0, f.unitFormat);
        if (f.marks)
            for (float mark : DecadeMarks(*f.marks, f.defaultValue))
                AddFaderMark(fader, 0, mark);
    }
    if (m_showMeter) {
        SetButtonTexts(control(IDC_METER_RESET), L"R", L"R");
        SetButtonTexts(control(IDC_METER_SOURCE), L"I/O", L"I/O");
    }
    for (int i = 0; m_source.texts && i < m_source.textCount; ++i) {
        const ControlTexts& t = m_source.texts[i];
        if (t.kind == ControlTextKind::Button)
            SetButtonTexts(control(t.id), t.texts[0], t.texts[1]);
        else
            SetRowTexts(control(t.id), t.texts, t.count);
    }
    return 1;
}

int EffectPage::RefreshControls(int id) {
    if (!m_showMeter || (id != 0 && id != IDC_METER_SOURCE)) return 1;
    tagDlgInfo* info = frame();
    HWND page = PageWindow();
    if (!info || !page || info->panelCount <= 0 || !connected()) return 1;
    BYTE source = 1;
    m_params.getMeterSource(&source);
    DlgInfoPanels(info)[info->panelCount - 1].title = source == 1 ? kMeterTitleInput : kMeterTitleOutput;
    InvalidateRect(page, nullptr, FALSE);
    return 1;
}

int EffectPage::OnMeterTimer() {
    HWND meter = m_showMeter && connected() ? control(IDC_METER) : nullptr;
    if (!meter) return 1;
    float left = 0.0f, right = 0.0f, peak = 0.0f;
    m_params.getMeter(&left, 0);
    m_params.getMeter(&right, 1);
    m_params.getPeakHold(&peak);
    ShowVuMeter(meter, left, right, peak, true);
    return 1;
}

// ---- messages ---------------------------------------------------------------------------------------

INT_PTR EffectPage::DispatchDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsControlNotification(message) && !connected()) return 1;
    return OnReceiveMessage(window, message, wParam, lParam);
}

INT_PTR EffectPage::OnReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInitDialog(window);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        DrawDialog(dc, frame());
        EndPaint(window, &ps);
        return 1;
    }
    case WM_PRINTCLIENT:
        DrawDialog(reinterpret_cast<HDC>(wParam), frame());
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (tagDlgInfo* info = frame()) {
            if (message == WM_MOUSEMOVE)
                DialogMouseMove(point, info);
            else if (message == WM_LBUTTONDOWN)
                DialogMouseDown(point, info);
            else
                DialogMouseUp(point, info);
        }
        return 0;
    }
    case WM_TIMER:
        if (wParam == kMeterTimerId) OnMeterTimer();
        return 0;
    case WM_COMMAND:
        if (connected()) onCommand(LOWORD(wParam), HIWORD(wParam));
        return 1;
    case kPageRunModalCommand:
        runModalCommand(static_cast<WORD>(wParam));
        return 1;
    case BTN_CLICKED:
        if (m_showMeter && connected()) onMeterButton(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
        // Plug-ins with their own meters leave unhandled buttons unhandled.
        return m_plugin.meter == MeterKind::ShowMeter ? 1 : 0;
    case WM_HELP:
        ShowPageHelp(HelpConfigOf(m_plugin), window, reinterpret_cast<const HELPINFO*>(lParam), popups(),
                     m_pageIndex);
        return 1;
    case DLGM_OPENPROGRAM:
    case DLGM_SAVEPROGRAM:
        if (wParam) loadOrSaveProgram(reinterpret_cast<const wchar_t*>(wParam), message == DLGM_SAVEPROGRAM);
        return 1;
    case WM_DESTROY:
        onDestroy(window);
        return 0;
    default:
        return 0;
    }
}

INT_PTR EffectPage::onInitDialog(HWND window) {
    ZephInitialize(TRUE, window);
    m_libraryInitialized = true;
    InitLayout();
    tagDlgInfo* info = frame();
    if (info) {
        info->editorWindow = window;
        info->pluginInstance = ModuleInstance();
        if (!m_namePlate)
            m_namePlate = LoadBitmapW(ModuleInstance(), MAKEINTRESOURCEW(m_plugin.namePlateBitmapId));
        info->namePlate = m_namePlate;
    }
    if (connected()) m_params.registerEditorWindow(window, ID_EDITOR_REFRESH);
    CreateControls();
    refresh(ID_EDITOR_REFRESH);
    return 1;
}

void EffectPage::onDestroy(HWND window) {
    // No message of the closing dialog reaches this object any more.
    DetachWindow();
    m_controls.clear();
    m_valueLabels.clear();
    if (connected()) m_params.registerEditorWindow(window, 0);
    ShowPageHelp(HelpConfigOf(m_plugin), window, nullptr, popups(), m_pageIndex);
    if (tagDlgInfo* info = frame()) info->editorWindow = nullptr;
    if (m_libraryInitialized) ZephUninitialize(TRUE);
    m_libraryInitialized = false;
    if (m_timerRunning) KillTimer(window, kMeterTimerId);
    m_timerRunning = false;
    if (m_modalDepth > 0) return; // the running library dialog still holds the frame record
    if (tagDlgInfo* info = frame()) info->namePlate = nullptr;
    if (m_namePlate) DeleteObject(m_namePlate);
    m_namePlate = nullptr;
    m_layout.clear();
}

void EffectPage::onCommand(WORD id, WORD code) {
    // The second series takes a refresh of every control only as a plain notification (code 0).
    if (id == ID_EDITOR_REFRESH && code == 1 && m_plugin.layout == InterfaceLayout::C) return;
    if (id == ID_EDITOR_REFRESH) {
        refresh(ID_EDITOR_REFRESH);
        return;
    }
    if (code != 1) {
        // A control's id from the parameter object (or a command of the dialog manager, which no
        // refresh knows).
        refresh(id);
        return;
    }
    tagDlgInfo* info = frame();
    HWND page = PageWindow();
    switch (id) {
    case IDM_SELECT_A:
    case IDM_SELECT_B: {
        const int slot = id == IDM_SELECT_B ? 1 : 0;
        if (info) info->abSlot = slot;
        m_params.selectProgramSlot(slot);
        if (info) DialogRedawButtons(info, DMS_NONE);
        break;
    }
    case IDM_UNDO:
    case IDM_REDO: // the end of the history is told by a message box
    case IDM_OPEN:
    case IDM_SAVE:
    case IDM_SETTINGS:
        // Modal: run from the page's own queue, never inside the keyboard hook that may have sent it.
        if (page) PostMessageW(page, kPageRunModalCommand, id, 0);
        break;
    case IDM_HELP:
        if (page) ShowHelpContext(HelpConfigOf(m_plugin), page, 0);
        break;
    case IDM_SETTINGS_CHANGED:
        m_params.openMidiPorts();
        break;
    case IDM_COPY_AB:
        m_params.copyProgramSlot();
        break;
    default: // IDM_COPY, IDM_PASTE and anything else
        break;
    }
}

void EffectPage::runModalCommand(WORD id) {
    tagDlgInfo* info = frame();
    if (!connected() || !info || !PageWindow()) return;
    // The page and its frame record outlive the library's dialog even if the frame closes the page
    // meanwhile.
    NonDelegatingAddRef();
    ++m_modalDepth;
    switch (id) {
    case IDM_UNDO:
        m_params.undo();
        break;
    case IDM_REDO:
        m_params.redo();
        break;
    case IDM_OPEN:
        DialogRedawButtons(info, DMS_OPEN);
        DialogOpen(info);
        break;
    case IDM_SAVE:
        DialogRedawButtons(info, DMS_SAVE);
        DialogSave(info);
        break;
    case IDM_SETTINGS:
        // The second series has no settings of its own to offer: its pages show the info dialog.
        if (m_plugin.layout == InterfaceLayout::C)
            DialogInfo(info);
        else
            DialogSettings(info);
        break;
    default:
        break;
    }
    --m_modalDepth;
    if (PageWindow()) {
        DialogRedawButtons(info, DMS_NONE);
    } else if (m_modalDepth == 0) {
        // Closed while the dialog ran: finish what WM_DESTROY left.
        if (m_namePlate) DeleteObject(m_namePlate);
        m_namePlate = nullptr;
        m_layout.clear();
    }
    NonDelegatingRelease();
}

void EffectPage::onMeterButton(int id) {
    if (id == IDC_METER_RESET) {
        m_params.resetPeakHold();
    } else if (id == IDC_METER_SOURCE) {
        BYTE source = 1;
        m_params.getMeterSource(&source);
        m_params.setMeterSource(source ? 0 : 1);
        refresh(IDC_METER_SOURCE);
    }
}

void EffectPage::loadOrSaveProgram(const wchar_t* path, bool save) {
    if (!connected()) return;
    char narrow[MAX_PATH * 2];
    programFilePath(path, narrow, static_cast<int>(sizeof(narrow)));
    if (save)
        m_params.saveProgramFile(narrow);
    else
        m_params.loadProgramFile(narrow);
}
