/*
 * Builds and drives the setup wizard's window: a side picture, eight stacked pages and a button
 * bar, with their texts filled from the script the engine loads at start. WizardModel decides the
 * current page and which bar buttons show. The click handlers move it, and PageControlChange
 * applies its buttons. On reaching the Doing page, PageControlChange runs the engine's
 * installation synchronously on this thread, then jumps to Finish. The form is the engine's
 * InstallUi, so the run's progress and stop questions appear in DoingTextLabel and message boxes.
 * m_running keeps the window open and Cancel inert while the run works.
 */
#include "setup_form.h"

#include "install_text.h"
#include "setup_ids.h"
#include "setup_strings.h"

namespace setup {

using namespace setup_ids;
using script::formatText;
using script::loadText;

namespace {

constexpr int kClientWidth = 589;
constexpr int kClientHeight = 368;
constexpr int kPictureWidth = 169;
constexpr int kBevelHeight = 18;
constexpr int kBarHeight = 49;
// The pages take the client height less the bevel strip and the bar: 368 - 18 - 49 = 301 pixels.
// Beside the picture they are 589 - 169 = 420 pixels wide.
constexpr int kPagesHeight = kClientHeight - kBevelHeight - kBarHeight;
constexpr int kPageWidth = kClientWidth - kPictureWidth;

// Bar buttons are 105 by 33, centred in the bar's height: top = 301 + 18 + (49 - 33) / 2 = 327,
// bottom 360, inside the 368-pixel client area.
RECT buttonAt(int x) {
    int top = kPagesHeight + kBevelHeight + (kBarHeight - 33) / 2;
    return RECT{x, top, x + 105, top + 33};
}

} // namespace

TSetupForm::TSetupForm(SetupSystem system) : m_engine(std::move(system)) {}

// The window and its controls go first, so nothing still shows the heading font or the bitmaps
// when those are deleted.
TSetupForm::~TSetupForm() {
    if (handle()) DestroyWindow(handle());
    if (m_headingFont) DeleteObject(m_headingFont);
    if (m_pictureBitmap) DeleteObject(m_pictureBitmap);
    if (m_logoBitmap) DeleteObject(m_logoBitmap);
}

bool TSetupForm::create() {
    forms::FormOptions options;
    options.className = kSetupFormClass;
    options.clientWidth = kClientWidth;
    options.clientHeight = kClientHeight;
    options.style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    // WS_EX_CONTROLPARENT lets Tab and dialog keys reach the controls inside the pages, which are
    // children of children.
    options.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTEXTHELP | WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
    options.icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAppIcon));
    setQuitOnDestroy(true);
    return forms::Form::create(options);
}

void TSetupForm::buildControls() {
    HWND h = handle();
    HFONT f = font();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    LOGFONTW heading{};
    GetObjectW(f, sizeof(heading), &heading);
    // A positive height asks for a 32-pixel cell; width 0 lets the font mapper choose the width
    // from the aspect ratio.
    heading.lfHeight = 32;
    heading.lfWidth = 0;
    heading.lfWeight = FW_BOLD;
    m_headingFont = CreateFontIndirectW(&heading);
    m_pictureBitmap = static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(kPictureBitmap), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    m_logoBitmap = static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(kLogoBitmap), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));

    Picture.create(h, kPicture, m_pictureBitmap, RECT{0, 0, kPictureWidth, kPagesHeight});
    BottomBevel.create(h, kBevel, forms::BevelShape::TopLine,
                       RECT{0, kPagesHeight + kBevelHeight / 2, kClientWidth, kPagesHeight + kBevelHeight});

    // Each page's heading has id kFirstHeading + i, so Headings[i] belongs to page i and the Page
    // enum indexes both.
    for (int i = 0; i < kPageCount; ++i) {
        HWND page =
            PageControl.addPage(h, kFirstPage + i, RECT{kPictureWidth, 0, kClientWidth, kPagesHeight});
        Headings[i].create(page, kFirstHeading + i, L"", RECT{8, 14, kPageWidth - 8, 56}, m_headingFont,
                           forms::Align::Center);
    }
    auto page = [this](Page p) { return PageControl.page(static_cast<int>(p)); };
    const int left = 20, right = kPageWidth - 20;

    WelcomeTextLabel.create(page(Page::Welcome), kWelcomeTextLabel, L"", RECT{left, 72, right, 220}, f);
    // The left edge centres a 200-pixel-wide image on the 420-pixel page: (420 - 200) / 2 = 110.
    Logo.create(page(Page::Welcome), kLogo, m_logoBitmap, RECT{(kPageWidth - 200) / 2, 228, 0, 0});

    LicenseMemo.create(page(Page::License), kLicenseMemo, RECT{left, 64, right, 238}, f);
    LicenseAskLabel.create(page(Page::License), kLicenseAskLabel, L"", RECT{left, 250, right, 290}, f);

    WhatTextLabel.create(page(Page::What), kWhatTextLabel, L"", RECT{left, 72, right, 104}, f);
    WhatBox.create(page(Page::What), kWhatBox, L"", RECT{left, 112, right, 214}, f);
    What1Box.create(page(Page::What), kWhat1Box, L"", RECT{left + 20, 140, right - 20, 164}, f);
    What2Box.create(page(Page::What), kWhat2Box, L"", RECT{left + 20, 174, right - 20, 198}, f);
    // Both boxes start checked, matching the engine's default choice; FormCreate's first
    // WhatBoxClick passes them to the engine.
    What1Box.setChecked(true);
    What2Box.setChecked(true);

    VSTDirBox.create(page(Page::Vst), kVstDirBox, L"", RECT{left, 64, right, 290}, f);
    VSTDirectoryLabel.create(page(Page::Vst), kVstDirectoryLabel, L"", RECT{left + 14, 88, right - 14, 108},
                             f, forms::Align::Left, true);
    VSTDirTextLabel.create(page(Page::Vst), kVstDirTextLabel, L"", RECT{left + 14, 118, right - 14, 240}, f);
    BrowseVSTButton.create(page(Page::Vst), kBrowseVstButton, L"&Browse",
                           RECT{right - 14 - 105, 248, right - 14, 278}, f);

    DirBox.create(page(Page::Where), kDirBox, L"", RECT{left, 64, right, 290}, f);
    DirectoryLabel.create(page(Page::Where), kDirectoryLabel, L"", RECT{left + 14, 88, right - 14, 108}, f,
                          forms::Align::Left, true);
    DirTextLabel.create(page(Page::Where), kDirTextLabel, L"", RECT{left + 14, 118, right - 14, 240}, f);
    BrowseButton.create(page(Page::Where), kBrowseButton, L"&Browse",
                        RECT{right - 14 - 105, 248, right - 14, 278}, f);

    ReadyTextLabel.create(page(Page::Ready), kReadyTextLabel, L"", RECT{left, 72, right, 290}, f);
    DoingTextLabel.create(page(Page::Doing), kDoingTextLabel, L"", RECT{left, 72, right, 290}, f);
    FinishTextLabel.create(page(Page::Finish), kFinishTextLabel, L"", RECT{left, 72, right, 290}, f);

    HelpButton.create(h, kHelpButton, L"", buttonAt(32), f);
    // Back and No share one position, Next and Yes another, Cancel and Exit a third.
    // PageControlChange shows the one of each pair that the wizard model asks for.
    BackButton.create(h, kBackButton, L"", buttonAt(200), f);
    NoButton.create(h, kNoButton, L"", buttonAt(200), f);
    NextButton.create(h, kNextButton, L"", buttonAt(305), f, true);
    YesButton.create(h, kYesButton, L"", buttonAt(305), f);
    CancelButton.create(h, kCancelButton, L"", buttonAt(440), f);
    ExitButton.create(h, kExitButton, L"", buttonAt(440), f);
    setDefaultButton(kNextButton);

    onCommand(kBackButton, [this](int) { BackButtonClick(); });
    onCommand(kNextButton, [this](int) { NextButtonClick(); });
    onCommand(kYesButton, [this](int) { NextButtonClick(); });
    onCommand(kNoButton, [this](int) { NoButtonClick(); });
    onCommand(kExitButton, [this](int) { NoButtonClick(); });
    onCommand(kCancelButton, [this](int) { CancelButtonClick(); });
    // Only real clicks change the choice; other notifications from the check box are ignored.
    onCommand(kWhat1Box, [this](int code) {
        if (code == BN_CLICKED) WhatBoxClick();
    });
    onCommand(kWhat2Box, [this](int code) {
        if (code == BN_CLICKED) WhatBoxClick();
    });
    onCommand(kBrowseVstButton, [this](int) { BrowseVSTButtonClick(); });
    onCommand(kBrowseButton, [this](int) { BrowseButtonClick(); });
}

void TSetupForm::formCreate() {
    buildControls();
    FormCreate();
}

void TSetupForm::FormCreate() {
    WhatBoxClick();
    showPage(Page::Welcome);

    wchar_t modulePath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, modulePath, MAX_PATH);
    // The engine expects its setup folder with a trailing backslash, so one is added to the
    // executable's folder.
    std::wstring setupFolder = script::folderOf(modulePath) + L"\\";
    SetupLoad loaded = m_engine.load(setupFolder);
    // On a missing or invalid script, only the message is shown. The pages keep empty texts and
    // startFailed reports the failure to the caller.
    if (loaded != SetupLoad::Ok) {
        messageBox(
            loadText(loaded == SetupLoad::NoScript ? setup_text::kNoScript : setup_text::kInvalidScript),
            loadText(setup_text::kError), MB_ICONERROR | MB_OK);
        m_startFailed = true;
        return;
    }
    const std::wstring& name = m_engine.productName();
    const std::wstring& kind = m_engine.productKind();
    // The model is rebuilt from the loaded script: whether it has licence lines, and the engine's
    // VST choice.
    m_wizard = WizardModel(!m_engine.licenceLines().empty(), m_engine.vstChosen());
    m_wizard.enter(Page::Welcome);

    setCaption(name + L" - Setup");
    WelcomeTextLabel.setText(formatText(loadText(setup_text::kWelcomeText), {name, kind, name, kind}));
    LicenseMemo.setLines(m_engine.licenceLines());
    VSTDirectoryLabel.setText(m_engine.vstFolder());
    DirectoryLabel.setText(m_engine.programFolder());
    LicenseAskLabel.setText(loadText(setup_text::kLicenseAsk));
    WhatTextLabel.setText(loadText(setup_text::kWhatText));
    What1Box.setText(loadText(setup_text::kWhatDirectX));
    What2Box.setText(loadText(setup_text::kWhatVst));
    DirTextLabel.setText(formatText(
        loadText(m_engine.previousInstallation() ? setup_text::kPreviousFolderText : setup_text::kFolderText),
        {name, kind}));
    VSTDirTextLabel.setText(formatText(loadText(setup_text::kVstFolderText), {name}));
    ReadyTextLabel.setText(formatText(loadText(setup_text::kReadyText), {name, kind}));
    FinishTextLabel.setText(formatText(loadText(setup_text::kFinishText), {name, kind}));
    HelpButton.setText(loadText(setup_text::kHelpButton));
    NoButton.setText(loadText(setup_text::kNoButton));
    BackButton.setText(loadText(setup_text::kBackButton));
    YesButton.setText(loadText(setup_text::kYesButton));
    NextButton.setText(loadText(setup_text::kNextButton));
    ExitButton.setText(loadText(setup_text::kCloseButton));
    CancelButton.setText(loadText(setup_text::kCancelButton));
    const UINT headings[kPageCount] = {setup_text::kWelcomeHeading, setup_text::kLicenseHeading,
                                       setup_text::kWhatHeading,    setup_text::kVstHeading,
                                       setup_text::kWhereHeading,   setup_text::kReadyHeading,
                                       setup_text::kDoingHeading,   setup_text::kFinishHeading};
    for (int i = 0; i < kPageCount; ++i)
        Headings[i].setText(loadText(headings[i]));
    WhatBox.setText(loadText(setup_text::kWhatHeading));
    VSTDirBox.setText(loadText(setup_text::kVstHeading));
    DirBox.setText(loadText(setup_text::kWhereHeading));
    // Applies the bar buttons for the Welcome page that was entered above.
    PageControlChange();
}

void TSetupForm::formDestroy() {
    FormDestroy();
}

void TSetupForm::FormDestroy() {
    // The script readers hold no open files: nothing to free beyond the window's own objects.
}

bool TSetupForm::canClose() {
    // While the run works (and one of its message boxes is up) the wizard stays.
    return !m_running;
}

void TSetupForm::showPage(Page page) {
    PageControl.setActivePage(static_cast<int>(page));
}

void TSetupForm::WhatBoxClick() {
    m_engine.setChoice(What1Box.checked(), What2Box.checked());
    m_wizard.setVstChosen(m_engine.vstChosen());
}

void TSetupForm::NextButtonClick() {
    // The What page needs at least one of the two boxes; with neither checked, the wizard stays.
    if (m_wizard.page() == Page::What && !What1Box.checked() && !What2Box.checked()) {
        messageBox(loadText(setup_text::kSelectOne), loadText(setup_text::kError), MB_OK);
        return;
    }
    // The Doing and Finish pages have no next page; Yes and Next can still reach this handler
    // there.
    if (m_wizard.page() == Page::Finish || m_wizard.page() == Page::Doing) return;
    // A program folder the system could not hold (the default one too) is refused here, once,
    // rather than by every file of the run.
    if (m_wizard.page() == Page::Where && !m_engine.programFolderFits(m_engine.programFolder())) {
        messageBox(m_engine.folderTooLongText(), loadText(setup_text::kError), MB_ICONERROR | MB_OK);
        return;
    }
    // Entering the next page and then calling PageControlChange is what starts the installation
    // when the next page is Doing.
    m_wizard.enter(m_wizard.nextPage());
    showPage(m_wizard.page());
    PageControlChange();
}

void TSetupForm::BackButtonClick() {
    // The model returns the current page when there is nothing to go back to; then nothing
    // changes.
    Page previous = m_wizard.previousPage();
    if (previous == m_wizard.page()) return;
    m_wizard.enter(previous);
    showPage(previous);
    PageControlChange();
}

void TSetupForm::PageControlChange() {
    // Applies the wizard model's button set. It is needed twice: for the entered page, and again
    // after finish() moves the model to Finish.
    auto apply = [this]() {
        const BarButtons& b = m_wizard.buttons();
        NoButton.setVisible(b.no);
        BackButton.setVisible(b.back);
        YesButton.setVisible(b.yes);
        NextButton.setVisible(b.next);
        ExitButton.setVisible(b.exit);
        CancelButton.setVisible(b.cancel);
    };
    apply();
    if (m_wizard.page() == Page::Doing) {
        // Paints the Doing page and its buttons before the run, which blocks this thread until it
        // ends.
        repaintNow();
        // While this is true, canClose refuses to close and Cancel does nothing, including while
        // one of the run's message boxes is up.
        m_running = true;
        m_engine.runInstallation(*this);
        m_running = false;
        // The finish text is set from the engine's outcome (aborted, failed, with errors or
        // success) before the Finish page shows.
        FinishTextLabel.setText(m_engine.finishText());
        m_wizard.finish();
        showPage(Page::Finish);
        apply();
        // Focus moves to Exit so that Enter or Space on the Finish page closes the wizard.
        SetFocus(ExitButton.handle());
        repaintNow();
    }
}

void TSetupForm::NoButtonClick() {
    close();
}

void TSetupForm::CancelButtonClick() {
    // Ignored during the run; otherwise closing needs a Yes to the cancel question.
    if (m_running) return;
    if (messageBox(formatText(loadText(setup_text::kCancelQuestion), {m_engine.productName()}),
                   loadText(setup_text::kCancelCaption), MB_ICONQUESTION | MB_YESNO) == IDYES)
        close();
}

void TSetupForm::browse(bool vstFolder) {
    // Without a folder dialog set through setDirForm, both Browse buttons do nothing.
    if (!m_dirForm) return;
    forms::Label& heading = Headings[static_cast<int>(vstFolder ? Page::Vst : Page::Where)];
    std::wstring folder = vstFolder ? m_engine.vstFolder() : m_engine.programFolder();
    // The VST folder has no length check. The program folder is checked against the engine's limit
    // with the same refusal text the Next button uses.
    if (vstFolder)
        m_dirForm->setFolderCheck(nullptr, std::wstring());
    else
        m_dirForm->setFolderCheck([this](const std::wstring& f) { return m_engine.programFolderFits(f); },
                                  m_engine.folderTooLongText());
    // The dialog takes the page heading as its title. Only when it returns true are the engine's
    // folder and the shown label both updated.
    if (!m_dirForm->choose(handle(), heading.text(), &folder)) return;
    if (vstFolder) {
        m_engine.setVstFolder(folder);
        VSTDirectoryLabel.setText(folder);
    } else {
        m_engine.setProgramFolder(folder);
        DirectoryLabel.setText(folder);
    }
}

void TSetupForm::BrowseVSTButtonClick() {
    browse(true);
}

void TSetupForm::BrowseButtonClick() {
    browse(false);
}

void TSetupForm::showProgress(const std::wstring& text) {
    DoingTextLabel.setText(text);
    // The run blocks this thread's message loop, so the new text is painted at once rather than
    // waiting for a paint message.
    repaintNow();
}

bool TSetupForm::askStop(const std::wstring& message) {
    // True (Yes) tells the engine to stop the run and take back what it did.
    return messageBox(message, loadText(setup_text::kError), MB_ICONERROR | MB_YESNO) == IDYES;
}

} // namespace setup
