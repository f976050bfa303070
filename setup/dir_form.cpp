/*
 * A folder-chooser dialog with an edit box, a folder list, a drive drop-down and OK and Cancel,
 * built once in formCreate and reused by choose. choose loads the given folder, centres the dialog
 * over its owner and runs showModal. A drive change rebuilds the folder list at that drive's root,
 * and a double click that moves into a folder copies it into the edit box. OK checks the edit
 * box's text and ends the modal loop with the normalised folder in m_result.
 */
#include "dir_form.h"

#include "install_script.h"
#include "install_text.h"
#include "setup_ids.h"
#include "setup_strings.h"

namespace setup {

using namespace setup_ids;

bool TDirForm::create(HWND owner) {
    forms::FormOptions options;
    options.className = kDirFormClass;
    options.clientWidth = 319;
    options.clientHeight = 274;
    options.owner = owner;
    // No WS_CLIPCHILDREN: the group box paints only its frame and caption, the form's background
    // shows through it (clipped, its inside would stay unpainted, black).
    options.style = WS_CAPTION | WS_SYSMENU | WS_POPUP;
    options.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    return forms::Form::create(options);
}

void TDirForm::formCreate() {
    HWND h = handle();
    HFONT f = font();
    DirGroupBox.create(h, kDirGroupBox, L"", RECT{8, 6, 311, 226}, f);
    DirEdit.create(h, kDirEdit, L"", RECT{18, 26, 301, 48}, f);
    DirectoryListBox.create(h, kDirectoryListBox, RECT{18, 56, 301, 186}, f);
    DriveComboBox.create(h, kDriveComboBox, RECT{18, 194, 301, 216}, f);
    // Passing true here and calling setDefaultButton below make Enter press OK.
    OKButton.create(h, kDirOkButton, L"OK", RECT{148, 236, 226, 262}, f, true);
    CancelButton.create(h, kDirCancelButton, L"Cancel", RECT{233, 236, 311, 262}, f);
    setDefaultButton(kDirOkButton);
    onCommand(kDirOkButton, [this](int) { OKButtonClick(); });
    onCommand(kDirCancelButton, [this](int) { CancelButtonClick(); });
    onCommand(kDriveComboBox, [this](int code) {
        if (code == CBN_SELCHANGE) DriveComboBoxChange();
    });
    onCommand(kDirectoryListBox, [this](int code) {
        // The edit box is updated only when openSelection actually moved to another folder.
        if (code == LBN_DBLCLK && DirectoryListBox.openSelection()) DirectoryListBoxChange();
    });
    FormCreate();
}

void TDirForm::FormCreate() {
    CancelButton.setText(script::loadText(setup_text::kCancelButton));
}

void TDirForm::DriveComboBoxChange() {
    wchar_t drive = DriveComboBox.drive();
    // A drive change leaves the edit box as it was.
    if (drive) DirectoryListBox.setDirectory(std::wstring{drive, L':', L'\\'});
}

void TDirForm::DirectoryListBoxChange() {
    DirEdit.setText(DirectoryListBox.directory());
}

void TDirForm::OKButtonClick() {
    std::wstring folder, text = DirEdit.text();
    // The optional length check runs first; after any refusal the dialog stays open with the focus
    // back in the edit box.
    if (m_fits && !m_fits(text)) {
        messageBox(m_tooLongText, script::loadText(setup_text::kError), MB_ICONERROR | MB_OK);
        SetFocus(DirEdit.handle());
        return;
    }
    // The text is refused when it cannot be normalised or when it names a drive root.
    if (!script::normaliseFolder(text, &folder) || script::isDriveRoot(folder)) {
        messageBox(script::loadText(setup_text::kFolderRefused), script::loadText(setup_text::kError),
                   MB_ICONERROR | MB_OK);
        SetFocus(DirEdit.handle());
        return;
    }
    m_result = folder;
    endModal(IDOK);
}

void TDirForm::CancelButtonClick() {
    endModal(IDCANCEL);
}

bool TDirForm::choose(HWND owner, const std::wstring& caption, std::wstring* folder) {
    setCaption(caption);
    DirGroupBox.setText(caption);
    // The folder's first character is taken as its drive letter; setDrive leaves the selection
    // unchanged when the system has no such drive.
    if (!folder->empty()) DriveComboBox.setDrive((*folder)[0]);
    DirectoryListBox.walkTo(*folder);
    DirEdit.setText(*folder);
    // Centre over the owner each time.
    RECT ownerRect{}, rect{};
    GetWindowRect(owner, &ownerRect);
    GetWindowRect(handle(), &rect);
    // With the owner at left 100 and 400 wide, a dialog 335 wide gets x = 100 + 32 = 132.
    int x = ownerRect.left + ((ownerRect.right - ownerRect.left) - (rect.right - rect.left)) / 2;
    int y = ownerRect.top + ((ownerRect.bottom - ownerRect.top) - (rect.bottom - rect.top)) / 2;
    SetWindowPos(handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetFocus(DirEdit.handle());
    // Any result but IDOK, including a close that the form turns into IDCANCEL, leaves *folder
    // unchanged.
    if (showModal(owner) != IDOK) return false;
    *folder = m_result;
    return true;
}

} // namespace setup
