// The controls' texts: display texts built from the parent's unit formats, the split parts that
// value boxes draw beside an open edit, and the clean-up of typed text.
//
// A unit format ("%s dB", "%s %%") comes from the parent and is never handed to printf: the first
// "%s" is replaced by the display text and "%%" becomes "%"; every other character, other '%'
// sequences and later "%s" included, stands for itself.
#pragma once

#include <string>

namespace logic {

// Longest display text a control shows and longest text an in-place edit takes, in characters.
constexpr int kMaxDisplayChars = 23;

// "%%" -> "%"; nothing else changes.
std::wstring unescapePercent(const std::wstring& text);

// The format with its first "%s" replaced by `text` (null: empty), "%%" as "%", cut to
// kMaxDisplayChars characters. A null format counts as "%s".
std::wstring applyUnitFormat(const wchar_t* format, const wchar_t* text);

struct FormatParts {
    std::wstring prefix; // before the first "%s", "%%" unescaped, trailing blanks removed
    std::wstring suffix; // after it, "%%" unescaped, leading blanks removed
    bool hasMarker;      // the format has a "%s"
};
// The parts of a unit format around its marker, as an in-place edit leaves room for them.
// Without a marker the whole format counts as prefix.
FormatParts splitUnitFormat(const wchar_t* format);

struct MarkerSplit {
    std::wstring left;  // up to 31 characters before "%s", left-aligned
    std::wstring right; // up to 31 characters after it, right-aligned
    bool split;         // false: the text has no "%s" and is drawn centred
};
// How a text box drawn "split at the marker" shows `text` (the bare format while an edit is open).
MarkerSplit splitAtMarker(const wchar_t* text);

// Text typed into an in-place edit, as the parent receives it: at most kMaxDisplayChars
// characters, every ',' turned into '.'.
std::wstring cleanTypedText(const wchar_t* text);

// True when the text holds nothing but blanks (an edit closed with it counts as cancelled).
bool isBlank(const std::wstring& text);

} // namespace logic
