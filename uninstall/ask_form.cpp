/*
 * The uninstaller's window. formCreate builds the bevel, the label and three buttons, wires their
 * commands, then calls FormCreate, which loads the script through m_engine. A failed load shows a
 * message and sets m_startFailed; a silent run goes straight to YesButtonClick, and otherwise the
 * label asks the question. YesButtonClick runs the engine with the form as its UninstallUi, then
 * swaps Yes and No for OK and shows the summary. No and OK both just close the form.
 */
#include "ask_form.h"

#include "install_text.h"
#include "uninstall_ids.h"
#include "uninstall_strings.h"

namespace uninstall {

using namespace uninstall_ids;
using script::formatText;
using script::loadText;

TAskFrm::TAskFrm(std::vector<std::wstring> arguments, UninstallSystem system)
    : m_arguments(std::move(arguments)), m_engine(std::move(system)) {}

bool TAskFrm::create() {
    forms::FormOptions options;
    options.className = kAskFormClass;
    options.clientWidth = 337;
    options.clientHeight = 242;
    options.outerSize = true;
    // No WS_CLIPCHILDREN: the frame bevel paints only its edges, the form's background shows
    // through it.
    options.style = WS_CAPTION | WS_SYSMENU;
    options.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
    setQuitOnDestroy(true);
    return forms::Form::create(options);
}

void TAskFrm::formCreate() {
    HWND h = handle();
    HFONT f = font();
    Bevel.create(h, kBevel, forms::BevelShape::Frame, RECT{8, 8, 321, 169});
    TextLabel.create(h, kTextLabel, L"", RECT{16, 16, 16 + 297, 16 + 145}, f);
    YesButton.create(h, kYesButton, L"", RECT{64, 176, 64 + 75, 176 + 25}, f);
    NoButton.create(h, kNoButton, L"", RECT{192, 176, 192 + 75, 176 + 25}, f);
    // OK sits on the same row as Yes and No, between them, and stays hidden until the run is over.
    OkButton.create(h, kOkButton, L"OK", RECT{127, 176, 127 + 75, 176 + 25}, f);
    OkButton.setVisible(false);
    onCommand(kYesButton, [this](int) { YesButtonClick(); });
    onCommand(kNoButton, [this](int) { NoButtonClick(); });
    onCommand(kOkButton, [this](int) { OkButtonClick(); });
    // The load comes last, because it sets the controls' texts or, in a silent run, hides some of
    // them.
    FormCreate();
}

void TAskFrm::FormCreate() {
    UninstallLoad loaded = m_engine.load(m_arguments);
    if (loaded != UninstallLoad::Ok) {
        UINT text = loaded == UninstallLoad::NoArgument       ? uninstall_text::kNoScriptGiven
                    : loaded == UninstallLoad::ScriptNotFound ? uninstall_text::kScriptNotFound
                                                              : uninstall_text::kInvalidScript;
        messageBox(loadText(text), loadText(uninstall_text::kError), MB_ICONERROR | MB_OK);
        m_startFailed = true;
        return;
    }
    setCaption(m_engine.productName() + L" - Uninstall");
    // A silent run starts without waiting for a click, and ends on the OK button with the summary.
    if (m_engine.silent()) {
        YesButtonClick();
        return;
    }
    TextLabel.setText(formatText(loadText(uninstall_text::kQuestion), {m_engine.productName()}));
    YesButton.setText(loadText(uninstall_text::kYesButton));
    NoButton.setText(loadText(uninstall_text::kNoButton));
}

void TAskFrm::YesButtonClick() {
    YesButton.setEnabled(false);
    NoButton.setEnabled(false);
    // While this is set, canClose refuses to close the form during the engine's run.
    m_running = true;
    m_engine.run(*this);
    m_running = false;
    // The summary is in place before the OK button appears: whoever sees OK sees the summary.
    TextLabel.setText(m_engine.summaryText());
    YesButton.setVisible(false);
    NoButton.setVisible(false);
    OkButton.setVisible(true);
    setDefaultButton(kOkButton);
    SetFocus(OkButton.handle());
}

void TAskFrm::NoButtonClick() {
    close();
}

void TAskFrm::OkButtonClick() {
    close();
}

void TAskFrm::showProgress(const std::wstring& text) {
    TextLabel.setText(text);
    // Repainted at once, so the step's text shows while the engine goes on working inside the same
    // call.
    repaintNow();
}

void TAskFrm::showError(const std::wstring& text) {
    messageBox(text, loadText(uninstall_text::kError), MB_ICONERROR | MB_OK);
}

bool TAskFrm::askDeleteCommonFile(const std::wstring& text, const std::wstring& caption) {
    // Only Yes deletes; any other answer keeps the shared file.
    return messageBox(text, caption, MB_ICONQUESTION | MB_YESNO) == IDYES;
}

} // namespace uninstall
