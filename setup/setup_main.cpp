// The setup program: the wizard and its folder chooser.
#include <windows.h>

#include "dir_form.h"
#include "setup_form.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    setup::TSetupForm setupForm;
    if (!setupForm.create()) return 1;
    if (setupForm.startFailed()) return 1;
    setup::TDirForm dirForm;
    if (!dirForm.create(setupForm.handle())) return 1;
    setupForm.setDirForm(&dirForm);
    setupForm.show();
    return forms::Form::runMessageLoop();
}
