/*
 * Thin wrappers over Win32 child windows. Each control creates a predefined BUTTON, STATIC or EDIT
 * window through Control::createWindow, which stores the handle and the id; later reads and
 * changes go to that handle as messages or window calls. Pages are child windows of a private
 * class that forward their controls' notifications to their parent, so the form's procedure
 * handles page controls as if they were its own. Before a button or page is hidden, the focus is
 * moved off it so the keyboard keeps working.
 */
#include "controls.h"

namespace forms {

namespace {

const wchar_t kPageClass[] = L"ZephFormsPage";

// Page window: passes everything its controls send up on to the form.
LRESULT CALLBACK pageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Controls send these to their parent. Without forwarding, notifications and colour requests
    // from controls on a page would stop at the page.
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
        // The form's result is returned as is, so a brush it returns for a WM_CTLCOLOR message
        // reaches the control.
        return SendMessageW(GetParent(hwnd), message, wParam, lParam);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

bool RegisterFormClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, int windowExtra, HICON icon) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // A class already registered under this instance and name counts as success; proc, extra bytes
    // and icon of a later call with the same name are then ignored.
    if (GetClassInfoExW(instance, name, &wc)) return true;
    // GetClassInfoExW may have written into `wc`, so it is reset before being filled.
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one is accepted in place of a brush handle.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    wc.cbWndExtra = windowExtra;
    wc.hIcon = icon;
    return RegisterClassExW(&wc) != 0;
}

bool Control::createWindow(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style,
                           HWND parent, int id, const RECT& bounds, HFONT font) {
    m_id = id;
    // WS_CHILD and WS_VISIBLE are always added. The id travels as the HMENU, which is a child's
    // control id. Size comes from the bounds: {10, 20, 110, 45} gives a window 100 by 25.
    m_hwnd = CreateWindowExW(exStyle, className, text.c_str(), style | WS_CHILD | WS_VISIBLE, bounds.left,
                             bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                             nullptr);
    if (m_hwnd && font) setFont(font);
    return m_hwnd != nullptr;
}

void Control::setText(const std::wstring& text) const {
    SetWindowTextW(m_hwnd, text.c_str());
}

std::wstring WindowText(HWND window) {
    int length = GetWindowTextLengthW(window);
    // One extra slot for the terminator; the string is then cut to the count actually copied,
    // which may be shorter if the text changed in between. Empty text gives a 1-slot buffer and an
    // empty result.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], length + 1)));
    return text;
}

std::wstring Control::text() const {
    return WindowText(m_hwnd);
}

void Control::setVisible(bool visible) const {
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(m_hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

bool Control::visible() const {
    // Tests only the window's own style bit, so this is true even while a parent is hidden.
    return (GetWindowLongW(m_hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Control::setEnabled(bool enabled) const {
    EnableWindow(m_hwnd, enabled);
}

bool Control::enabled() const {
    return IsWindowEnabled(m_hwnd) != FALSE;
}

void Control::setFont(HFONT font) const {
    SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void Control::invalidate() const {
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

bool Button::create(HWND parent, int id, const std::wstring& text, const RECT& bounds, HFONT font,
                    bool isDefault) {
    return createWindow(0, L"BUTTON", text, WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                        parent, id, bounds, font);
}

void Button::setVisible(bool visible) const {
    // Move the focus away first: a disabled window keeps the focus it had and leaves the
    // keyboard dead.
    if (!visible && GetFocus() == m_hwnd) {
        HWND root = GetAncestor(m_hwnd, GA_ROOT);
        HWND next = GetNextDlgTabItem(root, m_hwnd, FALSE);
        // When no other tab stop exists, GetNextDlgTabItem can return the button itself; the focus
        // then goes to the root window.
        SetFocus(next && next != m_hwnd ? next : root);
    }
    // The enabled state follows visibility, so showing the button also enables it.
    EnableWindow(m_hwnd, visible);
    Control::setVisible(visible);
}

bool Label::create(HWND parent, int id, const std::wstring& text, const RECT& bounds, HFONT font, Align align,
                   bool sunken) {
    // Any Align other than Center or Right gives left alignment.
    DWORD style = align == Align::Center ? SS_CENTER : align == Align::Right ? SS_RIGHT : SS_LEFT;
    return createWindow(sunken ? WS_EX_STATICEDGE : 0, L"STATIC", text, style, parent, id, bounds, font);
}

bool Memo::create(HWND parent, int id, const RECT& bounds, HFONT font) {
    return createWindow(WS_EX_CLIENTEDGE, L"EDIT", L"",
                        ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, parent, id,
                        bounds, font);
}

void Memo::setLines(const std::vector<std::wstring>& lines) const {
    std::wstring text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Joined with CRLF, which a multiline edit needs to break lines; there is no trailing
        // separator, and an empty vector clears the text.
        if (i) text += L"\r\n";
        text += lines[i];
    }
    setText(text);
}

bool CheckBox::create(HWND parent, int id, const std::wstring& text, const RECT& bounds, HFONT font) {
    return createWindow(0, L"BUTTON", text, BS_AUTOCHECKBOX | WS_TABSTOP, parent, id, bounds, font);
}

bool CheckBox::checked() const {
    // BST_INDETERMINATE reads as unchecked.
    return SendMessageW(m_hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::setChecked(bool checked) const {
    SendMessageW(m_hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool GroupBox::create(HWND parent, int id, const std::wstring& text, const RECT& bounds, HFONT font) {
    return createWindow(0, L"BUTTON", text, BS_GROUPBOX, parent, id, bounds, font);
}

bool Bevel::create(HWND parent, int id, BevelShape shape, const RECT& bounds) {
    RECT r = bounds;
    DWORD style = SS_ETCHEDFRAME;
    // Lines are 2 pixels high: for bounds with top 50 and bottom 80, TopLine spans 50 to 52 and
    // BottomLine 78 to 80; any other shape draws an etched frame over the full bounds.
    if (shape == BevelShape::TopLine) {
        style = SS_ETCHEDHORZ;
        r.bottom = r.top + 2;
    } else if (shape == BevelShape::BottomLine) {
        style = SS_ETCHEDHORZ;
        r.top = r.bottom - 2;
    }
    return createWindow(0, L"STATIC", L"", style, parent, id, r, nullptr);
}

bool Image::create(HWND parent, int id, HBITMAP bitmap, const RECT& bounds) {
    if (!createWindow(0, L"STATIC", L"", SS_BITMAP, parent, id, bounds, nullptr)) return false;
    // With a null bitmap, the static stays empty.
    if (bitmap) SendMessageW(m_hwnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    return true;
}

bool Edit::create(HWND parent, int id, const std::wstring& text, const RECT& bounds, HFONT font) {
    return createWindow(WS_EX_CLIENTEDGE, L"EDIT", text, ES_AUTOHSCROLL | WS_TABSTOP, parent, id, bounds,
                        font);
}

HWND PageControl::addPage(HWND parent, int id, const RECT& bounds) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The class is registered on the first page; later calls find it already registered.
    if (!RegisterFormClass(instance, kPageClass, pageProc)) return nullptr;
    // Hidden at first; WS_EX_CONTROLPARENT lets Tab walk into the page's controls.
    HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_CLIPSIBLINGS, bounds.left,
                                bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    // Only pages that were created are stored, so a page's index is its place among successful
    // addPage calls.
    if (page) m_pages.push_back(page);
    return page;
}

void PageControl::setActivePage(int index) {
    // Out-of-range indexes and the page already active are ignored.
    if (index < 0 || index >= pageCount() || index == m_active) return;
    HWND old = m_active >= 0 ? m_pages[static_cast<size_t>(m_active)] : nullptr;
    m_active = index;
    // The new page is shown before the old one is hidden.
    ShowWindow(m_pages[static_cast<size_t>(index)], SW_SHOWNA);
    if (old) {
        // Keep the focus inside the form when it was on the page going away.
        HWND focus = GetFocus();
        if (focus && (focus == old || IsChild(old, focus))) SetFocus(GetParent(old));
        ShowWindow(old, SW_HIDE);
    }
}

} // namespace forms
