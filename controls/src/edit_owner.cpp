/*
 * EditOwner keeps at most one in-place edit, replaces it on Open, and on CTLM_EDITDONE turns the
 * committed text into the parent's form. MeasureFormatParts measures a unit format's prefix and
 * suffix in the control font so that the edit can leave room for them.
 */
#include "edit_owner.h"

#include "shared_gdi.h"
#include "text_format.h"

void EditOwner::Open(HWND owner, const RECT& rect, const std::wstring& text, bool narrowFont) {
    // The old edit is destroyed before the new one is created; a null result from Create leaves no
    // edit open.
    m_edit.reset();
    m_edit.reset(InPlaceEdit::Create(m_variant, owner, rect, text.c_str(), narrowFont));
}

bool EditOwner::Done(WPARAM wParam, std::wstring* text) {
    text->clear();
    if (!m_edit || !m_edit->Answers(wParam)) return false;
    std::wstring typed = m_edit->TakeCommittedText(wParam);
    m_edit.reset();
    // Blank text stays empty, meaning cancelled; other text is cut and has its commas turned into
    // dots.
    if (!logic::isBlank(typed)) *text = logic::cleanTypedText(typed.c_str());
    return true;
}

FormatPartWidths MeasureFormatParts(HWND window, const wchar_t* format) {
    const logic::FormatParts parts = logic::splitUnitFormat(format);
    FormatPartWidths widths;
    // Set before the DC is fetched, so it holds even when both widths stay 0 for lack of a DC.
    widths.hasPrefix = !parts.prefix.empty();
    HDC dc = GetDC(window);
    if (!dc) return widths;
    HGDIOBJ old = SelectObject(dc, g_gdi.controlFont);
    SIZE size{};
    if (!parts.prefix.empty() &&
        GetTextExtentPoint32W(dc, parts.prefix.c_str(), static_cast<int>(parts.prefix.size()), &size))
        widths.prefix = size.cx;
    if (!parts.suffix.empty() &&
        GetTextExtentPoint32W(dc, parts.suffix.c_str(), static_cast<int>(parts.suffix.size()), &size))
        widths.suffix = size.cx;
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return widths;
}
