// The drive list and the folder list of a folder chooser.
#pragma once

#include "controls.h"

#include <string>
#include <vector>

namespace forms {

// Drop-down list of the system's drives, shown as "c:" with the volume label where one exists.
class DriveComboBox : public Control {
public:
    bool create(HWND parent, int id, const RECT& bounds, HFONT font);
    // Upper-case drive letter of the selection, 0 for none.
    wchar_t drive() const;
    // Selects the drive of `letter`; false when the system has no such drive.
    bool setDrive(wchar_t letter) const;

private:
    std::vector<wchar_t> m_letters;
};

// Folder list: the levels of the current folder from its drive root down, then the current
// folder's subfolders, indented by depth. A double click moves into the folder clicked, and
// the parent is told with LBN_DBLCLK.
class DirectoryListBox : public Control {
public:
    bool create(HWND parent, int id, const RECT& bounds, HFONT font);
    const std::wstring& directory() const { return m_directory; }
    // Shows `folder` (absolute, existing); false, and nothing changed, when it cannot be listed.
    bool setDirectory(const std::wstring& folder);
    // Moves as deep into `folder` as its levels exist, starting from its drive root.
    void walkTo(const std::wstring& folder);
    // Moves into the item under the selection (after a double click); false when nothing changes.
    bool openSelection();

private:
    std::wstring m_directory;
    std::vector<std::wstring> m_itemPaths;
};

} // namespace forms
