// Window class and fixed control ids of the uninstaller's window, for the program and for
// tools that drive it.
#pragma once

namespace uninstall_ids {

constexpr wchar_t kAskFormClass[] = L"ZephAskFrm";

enum : int {
    kBevel = 1500,
    kTextLabel = 1501,
    kYesButton = 1502,
    kNoButton = 1503,
    kOkButton = 1504,
};

} // namespace uninstall_ids
