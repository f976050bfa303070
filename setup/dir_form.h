// TDirForm: the modal folder chooser of the setup.
#pragma once

#include <functional>

#include "forms.h"

namespace setup {

class TDirForm : public forms::Form {
public:
    bool create(HWND owner);

    // Shows the chooser over `owner` for `folder` with `caption` on the window and the group;
    // true with the chosen folder (canonical, absolute, not a drive root, not necessarily
    // existing) in `folder` after OK.
    bool choose(HWND owner, const std::wstring& caption, std::wstring* folder);
    // A folder refused by OK with `message` (empty: none refused), checked after the folder is
    // made canonical.
    void setFolderCheck(std::function<bool(const std::wstring&)> fits, std::wstring message) {
        m_fits = std::move(fits);
        m_tooLongText = std::move(message);
    }

    void FormCreate();
    void DriveComboBoxChange();
    void DirectoryListBoxChange();
    void OKButtonClick();
    void CancelButtonClick();

    forms::GroupBox DirGroupBox;
    forms::Edit DirEdit;
    forms::DirectoryListBox DirectoryListBox;
    forms::DriveComboBox DriveComboBox;
    forms::Button OKButton;
    forms::Button CancelButton;

protected:
    void formCreate() override;

private:
    std::wstring m_result;
    std::function<bool(const std::wstring&)> m_fits;
    std::wstring m_tooLongText;
};

} // namespace setup
