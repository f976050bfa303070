// hold_desktop: keeps a test prefix's desktop open for a whole test run.
//
// Wine starts the desktop process (explorer.exe /desktop) when the first program of a prefix needs
// the desktop, and that process inherits the program's standard handles. Started by a test, it
// would hold ctest's output pipes open until the last program leaves the desktop, and ctest would
// report that test only then. The test command starts this program first, with its handles on
// /dev/null, so the desktop process is its child and lives as long as it does; the run ends it by
// ending the prefix's wineserver.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (!GetDesktopWindow()) return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}
