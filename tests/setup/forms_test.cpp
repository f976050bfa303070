// The forms layer: Enter and Escape press the default and cancel buttons only while they are
// shown, commands from hidden buttons never reach their handlers, and the folder chooser paints
// its group box.
#include <gtest/gtest.h>

#include "dir_form.h"
#include "forms.h"

namespace {

class KeyForm : public forms::Form {
public:
    int defaultClicks = 0, cancelClicks = 0;
    forms::Button defaultButton, cancelButton;

protected:
    void formCreate() override {
        defaultButton.create(handle(), 1004, L"&Next", RECT{10, 10, 100, 40}, font(), true);
        cancelButton.create(handle(), IDCANCEL, L"Cancel", RECT{110, 10, 200, 40}, font());
        setDefaultButton(1004);
        onCommand(1004, [this](int) { ++defaultClicks; });
        onCommand(IDCANCEL, [this](int) { ++cancelClicks; });
    }
};

void pressKey(HWND form, WPARAM key) {
    MSG msg{};
    msg.hwnd = form;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    IsDialogMessageW(form, &msg);
}

} // namespace

TEST(Forms, EnterAndEscapeSkipHiddenButtons) {
    KeyForm form;
    forms::FormOptions options;
    options.className = L"ZephFormsKeyTest";
    options.clientWidth = 220;
    options.clientHeight = 60;
    ASSERT_TRUE(form.create(options));
    form.show();
    pressKey(form.handle(), VK_RETURN);
    pressKey(form.handle(), VK_ESCAPE);
    EXPECT_EQ(form.defaultClicks, 1) << "case shown";
    EXPECT_EQ(form.cancelClicks, 1) << "case shown";

    form.defaultButton.setVisible(false);
    form.cancelButton.setVisible(false);
    EXPECT_FALSE(form.defaultButton.enabled()) << "case a hidden button is disabled";
    pressKey(form.handle(), VK_RETURN);
    pressKey(form.handle(), VK_ESCAPE);
    // A click sent by someone else is dropped as well.
    SendMessageW(form.handle(), WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED),
                 reinterpret_cast<LPARAM>(form.defaultButton.handle()));
    EXPECT_EQ(form.defaultClicks, 1) << "case hidden";
    EXPECT_EQ(form.cancelClicks, 1) << "case hidden";

    form.defaultButton.setVisible(true);
    pressKey(form.handle(), VK_RETURN);
    EXPECT_EQ(form.defaultClicks, 2) << "case shown again";
}

TEST(Forms, FolderListWalksAsDeepAsTheLevelsExist) {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    HWND parent =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    forms::DirectoryListBox list;
    ASSERT_TRUE(list.create(parent, 1, RECT{0, 0, 200, 200}, nullptr));
    list.walkTo(std::wstring(windows) + L"\\system32\\no such folder\\deeper");
    EXPECT_EQ(list.directory(), std::wstring(windows) + L"\\system32");
    EXPECT_FALSE(list.setDirectory(L"relative")) << "case relative";
    EXPECT_EQ(list.directory(), std::wstring(windows) + L"\\system32") << "case unchanged";
    DestroyWindow(parent);
}

// The folder chooser's group box paints only its frame and caption: the form must not clip it
// away, or its inside stays unpainted (black). Its inside shows the form's background.
TEST(Forms, FolderChooserPaintsInsideItsGroupBox) {
    setup::TDirForm chooser;
    ASSERT_TRUE(chooser.create(nullptr));
    EXPECT_EQ(GetWindowLongW(chooser.handle(), GWL_STYLE) & WS_CLIPCHILDREN, 0) << "case the form's style";
    ShowWindow(chooser.handle(), SW_SHOWNOACTIVATE);
    UpdateWindow(chooser.handle());
    RedrawWindow(chooser.handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HDC dc = GetDC(chooser.handle());
    // Left of the edit field, inside the group's frame; and the form below the group.
    const COLORREF inside = GetPixel(dc, 13, 120);
    const COLORREF form = GetPixel(dc, 4, 250);
    ReleaseDC(chooser.handle(), dc);
    EXPECT_EQ(inside, form) << "case inside the group box";
    DestroyWindow(chooser.handle());
}
