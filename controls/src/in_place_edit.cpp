/*
 * Gives a fader or plate a typed value box: Create builds a window of one of the library's edit
 * classes and stores this object's pointer in its extra bytes. editProc uses that pointer to route
 * the window's messages to Proc, and every message then ends in the system edit procedure. Enter,
 * Escape and the loss of focus hide the box and post CTLM_EDITDONE, tagged with the edit's serial,
 * to the owner. The exported key functions let a caller give Enter or Escape to the edit directly.
 */
#include "in_place_edit.h"

#include <new>

#include "library.h"
#include "shared_gdi.h"
#include "window_classes.h"

namespace {

constexpr int kMaxTypedChars = 23;

InPlaceEdit* objectOf(HWND window) {
    return reinterpret_cast<InPlaceEdit*>(GetWindowLongPtrW(window, g_library.editWndExtra));
}

// Before Create stores the pointer, as during CreateWindowExW, and after the destructor clears it,
// no object is attached, so messages go straight to the system edit procedure, or to
// DefWindowProcW when that was never set.
LRESULT editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (InPlaceEdit* edit = objectOf(window)) return edit->Proc(message, wParam, lParam);
    if (!g_library.editWndProc) return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(g_library.editWndProc, window, message, wParam, lParam);
}

} // namespace

InPlaceEdit::InPlaceEdit(Variant variant, HWND owner) : m_variant(variant), m_owner(owner) {
    static WORD s_lastSerial = 0;
    // The counter wraps from 65535 to 1 and skips 0, so every serial is nonzero.
    if (++s_lastSerial == 0) ++s_lastSerial;
    m_serial = s_lastSerial;
}

InPlaceEdit* InPlaceEdit::Create(Variant variant, HWND owner, const RECT& rect, const wchar_t* text,
                                 bool narrowFont) {
    InPlaceEdit* edit = new (std::nothrow) InPlaceEdit(variant, owner);
    HWND window = nullptr;
    // A failed allocation or a missing base procedure leaves the window null, and the failure
    // branch below handles both cases.
    if (edit && g_library.editWndProc) {
        const wchar_t* className = variant == Variant::Fader ? ZEPHCTRL_FADEREDIT : ZEPHCTRL_PLATEEDIT;
        // Multi-line for the formatting rectangle below, but one line that scrolls sideways: a
        // value box is a few characters wide, and wrapped text would show only its last line.
        window = CreateWindowExW(WS_EX_CLIENTEDGE, className, text ? text : L"",
                                 WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL,
                                 rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, owner,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(GetDlgCtrlID(owner))),
                                 g_library.module, nullptr);
    }
    if (!window) {
        delete edit;
        LibraryMessageBox(owner, L"Kann Editfenster nicht erstellen", L"Fehler", MB_OK | MB_ICONERROR);
        return nullptr;
    }
    edit->m_window = window;
    SetWindowLongPtrW(window, g_library.editWndExtra, reinterpret_cast<LONG_PTR>(edit));

    const bool narrow = variant == Variant::Fader && narrowFont;
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(narrow ? g_gdi.narrowFont : g_gdi.controlFont),
                 FALSE);
    // The fader's formatting rectangle grows by 2 pixels on each side, and the narrow font also
    // adds 2 at the bottom.
    if (variant == Variant::Fader) {
        RECT format{};
        SendMessageW(window, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        format.left -= 2;
        format.right += 2;
        if (narrow) format.bottom += 2;
        SendMessageW(window, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    }
    // This limit matches the 24-character buffer in HandleKey, so the text it reads is never cut
    // short.
    SendMessageW(window, EM_LIMITTEXT, kMaxTypedChars, 0);
    SendMessageW(window, EM_SETSEL, 0, -1);
    ShowWindow(window, SW_SHOW);
    SetFocus(window);
    return edit;
}

InPlaceEdit::~InPlaceEdit() {
    if (m_window) {
        // The pointer is cleared before DestroyWindow, so the focus loss and destruction messages
        // no longer reach this object while it is being deleted.
        SetWindowLongPtrW(m_window, g_library.editWndExtra, 0);
        DestroyWindow(m_window);
    }
}

bool InPlaceEdit::HandleKey(UINT vkey) {
    if (vkey == VK_RETURN) {
        wchar_t text[kMaxTypedChars + 1] = {};
        GetWindowTextW(m_window, text, kMaxTypedChars + 1);
        // The loop walks the whole zeroed buffer. "1,5" becomes "1.5", and m_text stops at the
        // first null.
        for (wchar_t& c : text)
            if (c == L',') c = L'.';
        m_text = text;
        // Posted before the hide, so the text arrives ahead of the focus loss's empty notice.
        PostMessageW(m_owner, CTLM_EDITDONE, MAKEWPARAM(m_serial, m_text.empty() ? 0 : 1), 0);
        ShowWindow(m_window, SW_HIDE);
        SetFocus(m_owner);
        return true;
    }
    if (vkey == VK_ESCAPE) {
        PostMessageW(m_owner, CTLM_EDITDONE, MAKEWPARAM(m_serial, 0), 0);
        ShowWindow(m_window, SW_HIDE);
        SetFocus(m_owner);
        return true;
    }
    return false;
}

LRESULT InPlaceEdit::Proc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        if (HandleKey(static_cast<UINT>(wParam))) return 0;
        break;
    case WM_CHAR:
        // Enter and Escape were handled as keys; their characters would only add a line or beep.
        if (wParam == L'\r' || wParam == L'\n' || wParam == 0x1B) return 0;
        break;
    case WM_SETFOCUS:
        PostMessageW(m_owner, WM_SETFOCUS, reinterpret_cast<WPARAM>(m_window), 0);
        break;
    case WM_KILLFOCUS:
        ShowWindow(m_window, SW_HIDE);
        PostMessageW(m_owner, CTLM_EDITDONE, MAKEWPARAM(m_serial, 0), 0);
        // When the focus moves to a window other than the owner, the owner also hears of the loss,
        // with wParam naming the window that gained the focus.
        if (reinterpret_cast<HWND>(wParam) != m_owner) PostMessageW(m_owner, WM_KILLFOCUS, wParam, 0);
        break;
    default:
        break;
    }
    return CallWindowProcW(g_library.editWndProc, m_window, message, wParam, lParam);
}

LRESULT CALLBACK FaderEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return editProc(window, message, wParam, lParam);
}

LRESULT CALLBACK PlateEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return editProc(window, message, wParam, lParam);
}

InPlaceEdit* EditFromWindow(HWND window, InPlaceEdit::Variant variant) {
    const int editClass = EditClassOf(window);
    // EditClassOf gives 1 for the fader edit class and 2 for the plate edit class, so a window of
    // the other variant's class returns null.
    if (editClass != (variant == InPlaceEdit::Variant::Fader ? 1 : 2)) return nullptr;
    return objectOf(window);
}

// Returns FALSE for any window that is not a fader edit and for keys other than Enter and Escape.
extern "C" BOOL WINAPI FaderEditKeyDown(HWND control, UINT vkey, LPARAM) {
    InPlaceEdit* edit = EditFromWindow(control, InPlaceEdit::Variant::Fader);
    return edit && edit->HandleKey(vkey);
}

extern "C" BOOL WINAPI PlateEditKeyDown(HWND control, UINT vkey, LPARAM) {
    InPlaceEdit* edit = EditFromWindow(control, InPlaceEdit::Variant::Plate);
    return edit && edit->HandleKey(vkey);
}
