// The small edit window a fader or a plate opens over its value box for typing a value. It lives in
// one of the library's two edit classes (copies of the system EDIT class) and keeps its object in
// the window extra bytes after the system class's own.
//
// Protocol with the owner control: Enter stores the text (at most 23 characters, ',' turned into
// '.') in a new global atom, hides the edit, posts CTLM_EDITDONE(atom, 0) to the owner and gives it
// the focus; Escape and the loss of focus post CTLM_EDITDONE(0, 0). After Enter the owner therefore
// receives CTLM_EDITDONE twice, the second without text. The owner destroys the edit (delete) when
// it handles CTLM_EDITDONE, and reads the text with TakeEditText. An empty text makes no atom, so it
// arrives like Escape.
#pragma once

#include <windows.h>
#include <string>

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

    // The window procedure's handling of this edit's messages.
    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    InPlaceEdit(Variant variant, HWND owner) : m_variant(variant), m_owner(owner) {}

    Variant m_variant;
    HWND m_owner;
    HWND m_window = nullptr;
};

// Window procedures of "zephctrl_FADEREDIT" and "zephctrl_PLATEEDIT".
LRESULT CALLBACK FaderEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK PlateEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The edit object of a window of the given variant's class; null for any other window.
InPlaceEdit* EditFromWindow(HWND window, InPlaceEdit::Variant variant);

// The text a CTLM_EDITDONE carries (wParam: atom or 0), at most 23 characters; deletes the atom.
// Empty for 0.
std::wstring TakeEditText(WPARAM wParam);
