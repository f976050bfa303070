// The uninstaller: ZephRem.exe "<uninstall script>" [/s]
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "ask_form.h"

// Passes the command-line arguments after the program's name to the ask form, then shows it and
// runs the message loop; exit code 1 if the window cannot be created or its start failed.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::vector<std::wstring> arguments;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // A null argv leaves the argument list empty.
    for (int i = 1; argv && i < argc; ++i)
        arguments.emplace_back(argv[i]);
    if (argv) LocalFree(argv);

    uninstall::TAskFrm form(arguments);
    if (!form.create()) return 1;
    if (form.startFailed()) return 1;
    form.show();
    return forms::Form::runMessageLoop();
}
