// Controls of the forms: thin owners of windows of the system's classes, each created with a
// fixed control id so that tests and tools find it. The parent's window procedure receives
// their notifications (pages forward them to the form).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace forms {

// The whole text of `window` (a caption or a control's text).
std::wstring WindowText(HWND window);

// Registers the window class `name` of `instance` with `proc`, the arrow cursor, the button face
// as background, `windowExtra` bytes a window and `icon`, unless the class is there already.
bool RegisterFormClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc, int windowExtra = 0,
                       HICON icon = nullptr);

class Control {
public:
    HWND handle() const { return m_hwnd; }
    int id() const { return m_id; }
    void setText(const std::wstring& text) const;
    std::wstring text() const;
    virtual void setVisible(bool visible) const;
    bool visible() const;
    void setEnabled(bool enabled) const;
    bool enabled() const;
    void setFont(HFONT font) const;
    void invalidate() const;

protected:
    bool createWindow(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style,
                      HWND parent, int id, const RECT& bounds, HFONT font);
    HWND m_hwnd = nullptr;
    int m_id = 0;
};

// Push button. A hidden button is also disabled: the dialog keyboard handling presses the default
// and cancel buttons by id even when they are hidden.
class Button : public Control {
public:
    bool create(HWND parent, int id, const std::wstring& text, const RECT& bounds, HFONT font,
                bool isDefault = false);
    void setVisible(bool visible) const override;
};

enum class Align { Left, Center, Right };

// Static text, word-wrapped within its bounds; "&" marks a mnemonic.
class Label : public Control {
public:
    bool create(HWND parent, int id, const std::wstring& text, const RECT& bounds, HFONT font,
                Align align = Align::Left, bool sunken = false);
};

// Read-only multi-line text with a vertical scroll bar.
class Memo : public Control {
public:
    bool create(HWND parent, int id, const RECT& bounds, HFONT font);
    void setLines(const std::vector<std::wstring>& lines) const;
};

class CheckBox : public Control {
public:
    bool create(HWND parent, int id, const std::wstring& text, const RECT& bounds, HFONT font);
    bool checked() const;
    void setChecked(bool checked) const;
};

class GroupBox : public Control {
public:
    bool create(HWND parent, int id, const std::wstring& text, const RECT& bounds, HFONT font);
};

enum class BevelShape { Frame, TopLine, BottomLine };

// Etched line or frame.
class Bevel : public Control {
public:
    bool create(HWND parent, int id, BevelShape shape, const RECT& bounds);
};

// A bitmap shown at its own size; the control does not own the bitmap.
class Image : public Control {
public:
    bool create(HWND parent, int id, HBITMAP bitmap, const RECT& bounds);
};

class Edit : public Control {
public:
    bool create(HWND parent, int id, const std::wstring& text, const RECT& bounds, HFONT font);
};

// Pages switched by code only (no tabs): each page is a child window of the form that forwards
// its controls' notifications to the form.
class PageControl {
public:
    // Adds a page covering `bounds` of `parent`; returns the page window, the parent of its controls.
    HWND addPage(HWND parent, int id, const RECT& bounds);
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    int activePage() const { return m_active; }
    void setActivePage(int index);
    HWND page(int index) const { return m_pages[static_cast<size_t>(index)]; }

private:
    std::vector<HWND> m_pages;
    int m_active = -1;
};

} // namespace forms
