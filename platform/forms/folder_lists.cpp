/*
 * Lists the system's drives in a drop-down and a folder's ancestry and subfolders in a list box,
 * keeping a parallel vector per control: m_letters holds each drive item's upper-case letter and
 * m_itemPaths each folder item's full path, both at the item's index. setDirectory rebuilds the
 * whole folder list, walkTo calls it once per level starting at the drive root, and openSelection
 * maps the selected index back to a path and calls setDirectory. Callers read directory() after a
 * successful move.
 */
#include "folder_lists.h"

#include <algorithm>
#include <cwctype>

namespace forms {

namespace {

bool isFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring withBackslash(std::wstring path) {
    // "C:\" stays as it is and "C:\Tools" becomes "C:\Tools\", so appending a name or "*" always
    // yields a valid path; an empty path becomes "\".
    if (path.empty() || path.back() != L'\\') path += L'\\';
    return path;
}

} // namespace

bool DriveComboBox::create(HWND parent, int id, const RECT& bounds, HFONT font) {
    RECT dropped = bounds;
    // A drop-down combo box's window height includes its open list, so the list gets 200 pixels
    // below the given bounds.
    dropped.bottom += 200; // the list's drop-down height
    if (!createWindow(0, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, parent, id, dropped,
                      font))
        return false;
    DWORD mask = GetLogicalDrives();
    // Bit i of the mask is drive 'A' + i; a mask of 0x4 gives only C.
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        wchar_t letter = static_cast<wchar_t>(L'A' + i);
        wchar_t root[] = {letter, L':', L'\\', 0};
        wchar_t label[MAX_PATH + 1] = {};
        // Items read as lower-case "c:", with the volume label appended only for fixed and RAM
        // drives whose label is not empty, as in "c: [System]".
        std::wstring item{static_cast<wchar_t>(std::towlower(letter)), L':'};
        UINT type = GetDriveTypeW(root);
        if ((type == DRIVE_FIXED || type == DRIVE_RAMDISK) &&
            GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0) &&
            label[0])
            item += std::wstring(L" [") + label + L"]";
        SendMessageW(m_hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        // The style has no CBS_SORT, so each item is appended at the end and its index matches its
        // letter's index in m_letters.
        m_letters.push_back(letter);
    }
    return true;
}

wchar_t DriveComboBox::drive() const {
    LRESULT index = SendMessageW(m_hwnd, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL returns -1 with no selection, which gives 0 here.
    if (index < 0 || static_cast<size_t>(index) >= m_letters.size()) return 0;
    return m_letters[static_cast<size_t>(index)];
}

bool DriveComboBox::setDrive(wchar_t letter) const {
    // m_letters holds 'A' + i, so a lower-case letter such as one taken from "c:\..." must be
    // raised to match.
    letter = static_cast<wchar_t>(std::towupper(letter));
    auto found = std::find(m_letters.begin(), m_letters.end(), letter);
    if (found == m_letters.end()) return false;
    SendMessageW(m_hwnd, CB_SETCURSEL, static_cast<WPARAM>(found - m_letters.begin()), 0);
    return true;
}

bool DirectoryListBox::create(HWND parent, int id, const RECT& bounds, HFONT font) {
    return createWindow(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                        LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP, parent, id, bounds,
                        font);
}

bool DirectoryListBox::setDirectory(const std::wstring& folder) {
    // Only absolute paths with a drive letter: "X:\..." .
    if (folder.size() < 3 || folder[1] != L':' || folder[2] != L'\\' || !isFolder(folder)) return false;
    std::vector<std::wstring> levels; // the path of each level, root first
    std::wstring root = folder.substr(0, 3);
    levels.push_back(root);
    size_t pos = 3;
    // Splits at backslashes into cumulative paths: "C:\A\B\" gives "C:\", "C:\A" and "C:\A\B".
    // Empty segments from doubled or trailing backslashes are skipped by the next > pos test.
    while (pos < folder.size()) {
        size_t next = folder.find(L'\\', pos);
        if (next == std::wstring::npos) next = folder.size();
        if (next > pos) levels.push_back(folder.substr(0, next));
        pos = next + 1;
    }
    std::vector<std::wstring> children;
    WIN32_FIND_DATAW data;
    // The pattern is "C:\A\B\*"; when the search fails, the list still shows the levels, with no
    // children.
    HANDLE find = FindFirstFileW((withBackslash(levels.back()) + L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            if (!lstrcmpW(data.cFileName, L".") || !lstrcmpW(data.cFileName, L"..")) continue;
            children.push_back(data.cFileName);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    // Case-insensitive order, so "apps" and "Apps" sort together.
    std::sort(children.begin(), children.end(), [](const std::wstring& a, const std::wstring& b) {
        return lstrcmpiW(a.c_str(), b.c_str()) < 0;
    });

    // Redraw is off while the list is emptied and refilled, then turned back on and the whole
    // control invalidated so it repaints once.
    SendMessageW(m_hwnd, WM_SETREDRAW, FALSE, 0);
    SendMessageW(m_hwnd, LB_RESETCONTENT, 0, 0);
    m_itemPaths.clear();
    // Each item is indented two spaces per depth, and its path is pushed in step so that
    // m_itemPaths stays index-aligned with the list box items.
    auto add = [this](const std::wstring& text, const std::wstring& path, size_t depth) {
        std::wstring item(depth * 2, L' ');
        item += text;
        SendMessageW(m_hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        m_itemPaths.push_back(path);
    };
    for (size_t i = 0; i < levels.size(); ++i) {
        // The root shows as "C:\"; deeper levels show only their last segment.
        std::wstring name = i == 0 ? levels[0] : levels[i].substr(levels[i].rfind(L'\\') + 1);
        add(name, levels[i], i);
    }
    for (const auto& child : children)
        add(child, withBackslash(levels.back()) + child, levels.size());
    // The current folder is the last level, so it is the one selected.
    SendMessageW(m_hwnd, LB_SETCURSEL, levels.size() - 1, 0);
    SendMessageW(m_hwnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_hwnd, nullptr, TRUE);
    m_directory = levels.back();
    return true;
}

void DirectoryListBox::walkTo(const std::wstring& folder) {
    // Rebuilds from the root one segment at a time: "D:\Apps\Missing\Sub" ends showing "D:\Apps"
    // when "Missing" does not exist. A path without a backslash after the colon, such as "D:Apps",
    // still walks to "D:\Apps".
    if (folder.size() < 2 || folder[1] != L':') return;
    std::wstring path = folder.substr(0, 2) + L"\\";
    if (!setDirectory(path)) return;
    size_t pos = 2;
    while (pos < folder.size()) {
        while (pos < folder.size() && folder[pos] == L'\\')
            ++pos;
        if (pos >= folder.size()) break;
        size_t next = folder.find(L'\\', pos);
        if (next == std::wstring::npos) next = folder.size();
        std::wstring deeper = withBackslash(path) + folder.substr(pos, next - pos);
        if (!setDirectory(deeper)) return; // a level that cannot be shown ends the walk
        path = deeper;
        pos = next;
    }
}

bool DirectoryListBox::openSelection() {
    LRESULT index = SendMessageW(m_hwnd, LB_GETCURSEL, 0, 0);
    if (index < 0 || static_cast<size_t>(index) >= m_itemPaths.size()) return false;
    std::wstring target = m_itemPaths[static_cast<size_t>(index)];
    // The current folder's own item changes nothing, and returning false keeps the caller from
    // acting on a move.
    if (target == m_directory) return false;
    return setDirectory(target);
}

} // namespace forms
