// What the fader and the plate share as owners of an in-place edit: the one open edit (a new one
// replaces it), the widths of a unit format's parts around the edit, and the end of an edit.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "in_place_edit.h"

class EditOwner {
public:
    explicit EditOwner(InPlaceEdit::Variant variant) : m_variant(variant) {}

    bool open() const { return m_edit != nullptr; }

    // Opens an edit over `rect`, closing one that is still open (without its text).
    void Open(HWND owner, const RECT& rect, const std::wstring& text, bool narrowFont);

    // CTLM_EDITDONE: true when it ends the open edit, with `text` set to the committed text (empty
    // for Escape, the loss of focus, or blank text); the edit is closed then. False for a notice
    // of an edit closed before (the second notice after Enter, or one from a replaced edit).
    bool Done(WPARAM wParam, std::wstring* text);

    void Close() { m_edit.reset(); }

private:
    InPlaceEdit::Variant m_variant;
    std::unique_ptr<InPlaceEdit> m_edit;
};

// Widths in the control font of a unit format's part before its "%s" (trailing blanks removed)
// and after it (leading blanks removed); 0 for an empty part.
struct FormatPartWidths {
    int prefix = 0, suffix = 0;
    bool hasPrefix = false;
};
FormatPartWidths MeasureFormatParts(HWND window, const wchar_t* format);
