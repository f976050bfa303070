// TSetupForm: the setup wizard's window, its eight pages and its handlers. The work is the
// engine's (SetupEngine); the form shows it.
#pragma once

#include "dir_form.h"
#include "forms.h"
#include "setup_engine.h"
#include "wizard_model.h"

namespace setup {

class TSetupForm : public forms::Form, private InstallUi {
public:
    explicit TSetupForm(SetupSystem system = SetupSystem());
    ~TSetupForm() override;

    // Creates the window and runs FormCreate; false when the window could not be made.
    bool create();
    // FormCreate found no script or an invalid one (its message was shown): the program ends.
    bool startFailed() const { return m_startFailed; }
    void setDirForm(TDirForm* dirForm) { m_dirForm = dirForm; }

    void FormCreate();
    void FormDestroy();
    void BackButtonClick();
    void NextButtonClick();
    void NoButtonClick();
    void CancelButtonClick();
    void PageControlChange();
    void WhatBoxClick();
    void BrowseVSTButtonClick();
    void BrowseButtonClick();

    SetupEngine& engine() { return m_engine; }

    forms::Image Picture;
    forms::Bevel BottomBevel;
    forms::Button HelpButton, BackButton, NoButton, NextButton, YesButton, CancelButton, ExitButton;
    forms::PageControl PageControl;
    forms::Label Headings[kPageCount];
    forms::Label WelcomeTextLabel;
    forms::Image Logo;
    forms::Memo LicenseMemo;
    forms::Label LicenseAskLabel;
    forms::Label WhatTextLabel;
    forms::GroupBox WhatBox;
    forms::CheckBox What1Box, What2Box;
    forms::GroupBox VSTDirBox;
    forms::Label VSTDirectoryLabel, VSTDirTextLabel;
    forms::Button BrowseVSTButton;
    forms::GroupBox DirBox;
    forms::Label DirectoryLabel, DirTextLabel;
    forms::Button BrowseButton;
    forms::Label ReadyTextLabel, DoingTextLabel, FinishTextLabel;

protected:
    void formCreate() override;
    void formDestroy() override;
    bool canClose() override;

private:
    void showProgress(const std::wstring& text) override;
    bool askStop(const std::wstring& message) override;
    void showPage(Page page);
    void buildControls();
    void browse(bool vstFolder);

    SetupEngine m_engine;
    WizardModel m_wizard{false, true};
    TDirForm* m_dirForm = nullptr;
    HFONT m_headingFont = nullptr;
    HBITMAP m_pictureBitmap = nullptr;
    HBITMAP m_logoBitmap = nullptr;
    bool m_startFailed = false;
    bool m_running = false;
};

} // namespace setup
