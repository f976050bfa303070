// A top-level window of the installation programs: one window procedure per form, controls of
// the system's classes with fixed ids, handlers as member functions bound by control id, the
// keyboard handling of a dialog (Tab, Enter on the default button, Escape on IDCANCEL) and
// message boxes owned by the form.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>

namespace forms {

struct FormOptions {
    const wchar_t* className = L"ZephForm"; // registered on first use, one window class per form type
    std::wstring caption;
    int clientWidth = 0; // with outerSize false: client area; else the whole window
    int clientHeight = 0;
    bool outerSize = false;
    DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    HWND owner = nullptr;
    HICON icon = nullptr;
};

class Form {
public:
    Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    // Creates the window centred on the screen, hidden; then calls formCreate().
    bool create(const FormOptions& options);
    HWND handle() const { return m_hwnd; }

    void show();
    // Asks the form to close (as the system menu's Close does).
    void close();
    // Shows the form modally over `owner` (disabled meanwhile) until endModal(); returns its result.
    int showModal(HWND owner);
    void endModal(int result);
    bool isModalRunning() const { return m_modalRunning; }

    // Message box owned by this form, so the form cannot be used or closed while it is up.
    int messageBox(const std::wstring& text, const std::wstring& caption, UINT flags) const;

    // Paints every pending region now (the run's progress texts while the user-interface thread
    // is busy).
    void repaintNow() const;

    void setCaption(const std::wstring& caption);
    std::wstring caption() const;

    // The font of the form's controls (the system's message font).
    HFONT font() const { return m_font; }

    // Message loop of the program: dispatches to every form with the dialog keyboard handling.
    static int runMessageLoop();

protected:
    // Called once by create() after the window exists: build the controls here.
    virtual void formCreate() {}
    // Called from WM_DESTROY.
    virtual void formDestroy() {}
    // WM_CLOSE: return false to keep the form open.
    virtual bool canClose() { return true; }
    // Every other message; call Form::handleMessage for what is not handled.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Binds a handler to WM_COMMAND notifications of the control `id` (BN_CLICKED for buttons,
    // the notification code is passed). Commands from hidden or disabled buttons are dropped.
    void onCommand(int id, std::function<void(int code)> handler);
    // The button Enter presses (answered to DM_GETDEFID); 0 for none.
    void setDefaultButton(int id) { m_defaultButton = id; }
    // Posts WM_QUIT with `code` when this form's window is destroyed.
    void setQuitOnDestroy(bool quit) { m_quitOnDestroy = quit; }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hwnd = nullptr;
    HFONT m_font = nullptr;
    std::map<int, std::function<void(int)>> m_commands;
    int m_defaultButton = 0;
    bool m_quitOnDestroy = false;
    bool m_modalRunning = false;
    int m_modalResult = 0;
};

} // namespace forms
