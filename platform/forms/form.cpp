/*
 * Binds each Form to one top-level window: windowProc stores the Form pointer in the window's
 * extra bytes at WM_NCCREATE and routes every later message to dispatch. dispatch handles
 * commands, the default-button query, close and destroy, and hands everything else to the virtual
 * handleMessage. formWindows holds the live form windows so that runMessageLoop applies dialog
 * keyboard handling only to them, while showModal runs its own loop until endModal clears
 * m_modalRunning.
 */
#include "form.h"

#include <set>

#include "controls.h"

namespace forms {

namespace {

// Filled by create and emptied at WM_DESTROY.
std::set<HWND>& formWindows() {
    static std::set<HWND> windows;
    return windows;
}

HFONT createMessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    // The form owns this font and deletes it in its destructor; the stock font is used only when
    // the metrics cannot be read.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return CreateFontIndirectW(&metrics.lfMessageFont);
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

bool isButton(HWND hwnd) {
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    return lstrcmpiW(name, L"Button") == 0;
}

} // namespace

Form::~Form() {
    if (m_hwnd) DestroyWindow(m_hwnd);
    if (m_font) DeleteObject(m_font);
}

bool Form::create(const FormOptions& options) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The sizeof(void*) extra bytes per window hold the Form pointer that windowProc reads.
    if (!RegisterFormClass(instance, options.className, windowProc, sizeof(void*), options.icon))
        return false;
    RECT rect{0, 0, options.clientWidth, options.clientHeight};
    // With outerSize false, the requested client size is grown by the frame and caption, so the
    // client area of the window is exactly clientWidth by clientHeight.
    if (!options.outerSize) AdjustWindowRectEx(&rect, options.style, FALSE, options.exStyle);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    // Centred on the primary screen: on a screen 1920 wide, a window 335 wide gets x = 792.
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    m_font = createMessageFont();
    // Passing this as the creation parameter lets windowProc attach the form before the first
    // routed message. formCreate runs only after the window exists, and the window is still
    // hidden.
    m_hwnd = CreateWindowExW(options.exStyle, options.className, options.caption.c_str(), options.style, x, y,
                             width, height, options.owner, nullptr, instance, this);
    if (!m_hwnd) return false;
    formWindows().insert(m_hwnd);
    formCreate();
    return true;
}

void Form::show() {
    ShowWindow(m_hwnd, SW_SHOW);
    UpdateWindow(m_hwnd);
}

void Form::close() {
    if (m_hwnd) SendMessageW(m_hwnd, WM_CLOSE, 0, 0);
}

int Form::showModal(HWND owner) {
    if (owner) EnableWindow(owner, FALSE);
    m_modalRunning = true;
    m_modalResult = 0;
    show();
    SetForegroundWindow(m_hwnd);
    MSG msg;
    while (m_modalRunning) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // GetMessage returns 0 after taking WM_QUIT; re-posting it lets the outer loop end
            // too. An error (-1) also ends the modal loop, and both cases return IDCANCEL.
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam)); // keep the quit for the outer loop
            m_modalRunning = false;
            m_modalResult = IDCANCEL;
            break;
        }
        // IsDialogMessageW supplies Tab, Enter and Escape within the form.
        if (!IsDialogMessageW(m_hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Enable the owner before hiding, so the system hands the activation back to it.
    if (owner) EnableWindow(owner, TRUE);
    ShowWindow(m_hwnd, SW_HIDE);
    if (owner) SetActiveWindow(owner);
    return m_modalResult;
}

// Only flags are set here; the loop ends once the handler that called this returns to it.
void Form::endModal(int result) {
    m_modalResult = result;
    m_modalRunning = false;
}

int Form::messageBox(const std::wstring& text, const std::wstring& caption, UINT flags) const {
    return MessageBoxW(m_hwnd, text.c_str(), caption.c_str(), flags);
}

void Form::repaintNow() const {
    RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void Form::setCaption(const std::wstring& caption) {
    SetWindowTextW(m_hwnd, caption.c_str());
}

std::wstring Form::caption() const {
    return WindowText(m_hwnd);
}

void Form::onCommand(int id, std::function<void(int)> handler) {
    m_commands[id] = std::move(handler);
}

int Form::runMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Messages of controls are mapped to their top-level window, so keyboard handling applies
        // when a control of a form has the focus.
        HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (root && formWindows().count(root) && IsDialogMessageW(root, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // After WM_QUIT, wParam holds the code given to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}

LRESULT Form::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

LRESULT Form::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        HWND control = reinterpret_cast<HWND>(lParam);
        // The dialog keyboard handling presses the default and the cancel button by id; a button
        // that is hidden or disabled must not act, whoever sends its click.
        if (control && isButton(control) && (!IsWindowEnabled(control) || !IsWindowVisible(control)))
            return 0;
        auto found = m_commands.find(id);
        if (found != m_commands.end()) {
            found->second(HIWORD(wParam));
            return 0;
        }
        break;
    }
    case DM_GETDEFID:
        // IsDialogMessageW asks for this on Enter: the low word is the button id and the high word
        // DC_HASDEFID.
        return m_defaultButton ? MAKELRESULT(m_defaultButton, DC_HASDEFID) : 0;
    case WM_CLOSE:
        // A close during the modal loop becomes a cancel; the window is kept and is hidden by
        // showModal, so it can be shown again.
        if (m_modalRunning) {
            endModal(IDCANCEL);
            return 0;
        }
        if (canClose()) DestroyWindow(m_hwnd);
        return 0;
    case WM_DESTROY:
        formDestroy();
        formWindows().erase(m_hwnd);
        // No return here, so handleMessage and DefWindowProcW still see WM_DESTROY.
        if (m_quitOnDestroy) PostQuitMessage(0);
        break;
    }
    return handleMessage(message, wParam, lParam);
}

LRESULT CALLBACK Form::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Window extra bytes start at zero, so messages that come before WM_NCCREATE find no form and
    // go to DefWindowProcW.
    Form* form = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, 0));
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        form = static_cast<Form*>(create->lpCreateParams);
        form->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(form));
    }
    if (!form) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Clearing both sides keeps later messages away from the form and stops the destructor
        // from destroying the window a second time.
        SetWindowLongPtrW(hwnd, 0, 0);
        form->m_hwnd = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return form->dispatch(message, wParam, lParam);
}

} // namespace forms
