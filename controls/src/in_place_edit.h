// The small edit window a fader or a plate opens over its value box for typing a value. It lives in
// one of the library's two edit classes (copies of the system EDIT class) and keeps its object in
// the window extra bytes after the system class's own.
//
// Protocol with the owner control: Enter keeps the text (at most 23 characters, ',' turned into
// '.') in this object, hides the edit, posts CTLM_EDITDONE(MAKEWPARAM(serial, 1), 0) to the owner
// and gives it the focus; Escape and the loss of focus post CTLM_EDITDONE(MAKEWPARAM(serial, 0), 0).
// After Enter the owner therefore receives CTLM_EDITDONE twice, the second without text. The owner
// destroys the edit (delete) when it handles the first notice that Answers() it, and reads the
// text with TakeCommittedText first; notices of an edit it has already closed or replaced name
// another serial and are ignored. The typed text never leaves the library (no global atoms: their
// table is shared by every process, folds case and leaks an atom whose owner dies first).
#pragma once

#include <windows.h>
#include <string>
#include <utility>

class InPlaceEdit {
public:
    enum class Variant { Fader, Plate };

    // Creates a visible child of `owner` over `rect` (owner client coordinates) with the owner's
    // control id, holding `text`, all of it selected, with the focus. The fader variant with
    // `narrowFont` uses the narrow font and a formatting rectangle 2 pixels taller; the plate variant
    // always the control font and the system's formatting rectangle. Null, after the library's
    // message box, when the window cannot be created.
    static InPlaceEdit* Create(Variant variant, HWND owner, const RECT& rect, const wchar_t* text,
                               bool narrowFont);
    ~InPlaceEdit(); // destroys the window (no messages reach this object meanwhile)

    HWND window() const { return m_window; }
    HWND owner() const { return m_owner; }

    // Enter / Escape handling; true when the key is consumed.
    bool HandleKey(UINT vkey);

    // Whether a CTLM_EDITDONE notice (its wParam) comes from this edit.
    bool Answers(WPARAM notice) const { return LOWORD(notice) == m_serial; }
    // The text of a notice that closed this edit with Enter, else empty.
    std::wstring TakeCommittedText(WPARAM notice) {
        return HIWORD(notice) ? std::move(m_text) : std::wstring();
    }

    // The window procedure's handling of this edit's messages.
    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    InPlaceEdit(Variant variant, HWND owner);

    Variant m_variant;
    HWND m_owner;
    HWND m_window = nullptr;
    WORD m_serial;       // nonzero; names this edit in its notices
    std::wstring m_text; // committed by Enter
};

// Window procedures of "zephctrl_FADEREDIT" and "zephctrl_PLATEEDIT".
LRESULT CALLBACK FaderEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PlateEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The edit object of a window of the given variant's class; null for any other window.
InPlaceEdit* EditFromWindow(HWND window, InPlaceEdit::Variant variant);
