// TAskFrm: the uninstaller's window. It asks once, runs the engine and shows the outcome.
#pragma once

#include <string>
#include <vector>

#include "forms.h"
#include "uninstall_engine.h"

namespace uninstall {

class TAskFrm : public forms::Form, private UninstallUi {
public:
    TAskFrm(std::vector<std::wstring> arguments, UninstallSystem system = UninstallSystem());

    bool create();
    // FormCreate ended the program after its message (no argument, no script, invalid script).
    bool startFailed() const { return m_startFailed; }

    void FormCreate();
    void YesButtonClick();
    void NoButtonClick();
    void OkButtonClick();

    forms::Bevel Bevel;
    forms::Label TextLabel;
    forms::Button YesButton, NoButton, OkButton;

protected:
    void formCreate() override;
    bool canClose() override { return !m_running; }

private:
    void showProgress(const std::wstring& text) override;
    void showError(const std::wstring& text) override;
    bool askDeleteCommonFile(const std::wstring& text, const std::wstring& caption) override;

    std::vector<std::wstring> m_arguments;
    UninstallEngine m_engine;
    bool m_startFailed = false;
    bool m_running = false;
};

} // namespace uninstall
