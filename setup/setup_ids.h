// Window classes and fixed control ids of the setup's windows, for the program and for tools
// that drive it.
#pragma once

#include <windows.h>

namespace setup_ids {

constexpr wchar_t kSetupFormClass[] = L"ZephSetupForm";
constexpr wchar_t kDirFormClass[] = L"ZephDirForm";

enum : int {
    // TSetupForm, direct children of the form
    kCancelButton = IDCANCEL, // Escape presses it
    kHelpButton = 1001,
    kBackButton = 1002,
    kNoButton = 1003,
    kNextButton = 1004, // the default button
    kYesButton = 1005,
    kExitButton = 1006,
    kPicture = 1010,
    kBevel = 1011,
    kFirstPage = 1100, // pages 1100 .. 1107 in wizard order; their controls below
    // headings: kFirstHeading + page index
    kFirstHeading = 1200,
    kWelcomeTextLabel = 1300,
    kLogo = 1301,
    kLicenseMemo = 1302,
    kLicenseAskLabel = 1303,
    kWhatTextLabel = 1304,
    kWhatBox = 1305,
    kWhat1Box = 1306, // DirectX plug-ins
    kWhat2Box = 1307, // native VST plug-ins
    kVstDirBox = 1308,
    kVstDirectoryLabel = 1309,
    kVstDirTextLabel = 1310,
    kBrowseVstButton = 1311,
    kDirBox = 1312,
    kDirectoryLabel = 1313,
    kDirTextLabel = 1314,
    kBrowseButton = 1315,
    kReadyTextLabel = 1316,
    kDoingTextLabel = 1317,
    kFinishTextLabel = 1318,
    // TDirForm
    kDirOkButton = IDOK,
    kDirCancelButton = IDCANCEL,
    kDirGroupBox = 1400,
    kDirEdit = 1401,
    kDirectoryListBox = 1402,
    kDriveComboBox = 1403,
};

// Resources of the setup program.
enum : int {
    kPictureBitmap = 200,
    kLogoBitmap = 201,
    kAppIcon = 100,
};

} // namespace setup_ids
