#include "window_classes.h"

#include "control_base.h"
#include "control_factories.h"
#include "in_place_edit.h"
#include "library.h"
#include "resource_ids.h"
#include "shared_gdi.h"

// Control classes in registration order. A factory of null means the class's control object is
// not written yet: its windows get a plain ControlBase.
const ControlClass kControlClasses[kControlClassCount] = {
    {ZEPHCTRL_FADER, CS_GLOBALCLASS | CS_PARENTDC | CS_DBLCLKS, false, kClassWantsArrows, CreateFaderControl},
    {ZEPHCTRL_BUTTON, CS_GLOBALCLASS | CS_PARENTDC, false, 0, CreateButtonControl},
    {ZEPHCTRL_BUTTONROW, CS_GLOBALCLASS | CS_PARENTDC, false, kClassWantsArrows, CreateButtonRowControl},
    {ZEPHCTRL_PLATE, CS_GLOBALCLASS | CS_PARENTDC, false, 0, CreatePlateControl},
    {ZEPHCTRL_LABEL, CS_GLOBALCLASS | CS_PARENTDC, false, kClassNoTabStop | kClassNoClickFocus,
     CreateLabelControl},
    {ZEPHCTRL_PLOT, CS_GLOBALCLASS | CS_PARENTDC | CS_DBLCLKS, true, 0, CreatePlotControl},
    {ZEPHCTRL_GRAPHPLOT, CS_GLOBALCLASS | CS_PARENTDC, true, 0, CreateGraphPlotControl},
    {ZEPHCTRL_FREQPLOT, CS_GLOBALCLASS | CS_PARENTDC, true, 0, CreateFreqPlotControl},
    {ZEPHCTRL_METER, CS_GLOBALCLASS | CS_PARENTDC, true, kClassNoTabStop | kClassNoClickFocus,
     CreateMeterControl},
    {ZEPHCTRL_VUMETER, CS_GLOBALCLASS | CS_PARENTDC, true, kClassNoTabStop | kClassNoClickFocus,
     CreateVuMeterControl},
    {ZEPHCTRL_REDUCMETER, CS_GLOBALCLASS | CS_PARENTDC, true, kClassNoTabStop | kClassNoClickFocus,
     CreateReducMeterControl},
    {ZEPHCTRL_LED, CS_GLOBALCLASS | CS_PARENTDC, false, kClassNoTabStop | kClassNoClickFocus,
     CreateLedControl},
};

namespace {

ATOM g_controlAtoms[kControlClassCount];
ATOM g_editAtoms[2]; // fader edit, plate edit

ATOM classAtomOf(HWND window) {
    if (!window || !IsWindow(window)) return 0;
    return static_cast<ATOM>(GetClassLongPtrW(window, GCW_ATOM));
}

} // namespace

const ControlClass* ControlClassOf(HWND window) {
    const ATOM atom = classAtomOf(window);
    if (!atom) return nullptr;
    for (int i = 0; i < kControlClassCount; ++i)
        if (g_controlAtoms[i] == atom) return &kControlClasses[i];
    return nullptr;
}

int EditClassOf(HWND window) {
    const ATOM atom = classAtomOf(window);
    if (!atom) return 0;
    if (atom == g_editAtoms[0]) return 1;
    if (atom == g_editAtoms[1]) return 2;
    return 0;
}

void RegisterWindowClasses(HINSTANCE module) {
    // The system EDIT class, model of the in-place edits.
    WNDCLASSEXW edit{};
    edit.cbSize = sizeof(edit);
    if (GetClassInfoExW(nullptr, L"EDIT", &edit)) {
        g_library.editWndProc = edit.lpfnWndProc;
        g_library.editWndExtra = edit.cbWndExtra;
    } else {
        LibraryMessageBox(nullptr, L"GetClassInfoEx", L"Fehler !", MB_OK | MB_ICONERROR);
    }

    // The two in-place edit classes: the system class's styles, cursor and background, and
    // room for the owner object (a pointer) after the system class's own extra bytes.
    if (g_library.editWndProc) {
        const wchar_t* names[2] = {ZEPHCTRL_FADEREDIT, ZEPHCTRL_PLATEEDIT};
        const WNDPROC procs[2] = {FaderEditWndProc, PlateEditWndProc};
        for (int i = 0; i < 2; ++i) {
            WNDCLASSEXW wc = edit;
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = procs[i];
            wc.hInstance = module;
            wc.cbWndExtra = g_library.editWndExtra + static_cast<int>(sizeof(LONG_PTR));
            wc.lpszClassName = names[i];
            wc.lpszMenuName = nullptr;
            g_editAtoms[i] = RegisterClassExW(&wc);
        }
    }

    // The control classes.
    for (int i = 0; i < kControlClassCount; ++i) {
        const ControlClass& row = kControlClasses[i];
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = row.styles;
        wc.lpfnWndProc = ControlWndProc;
        wc.hInstance = module;
        // Each plot-background class owns its brush: the system deletes a class's background
        // brush when the class is unregistered, so one shared brush would be deleted five times.
        HBRUSH plotBrush = nullptr;
        if (row.plotBackground) {
            HBITMAP pattern = LibraryBitmap(IDB_PLOT_BACKGROUND);
            plotBrush = pattern ? CreatePatternBrush(pattern) : nullptr;
        }
        wc.hbrBackground = plotBrush ? plotBrush : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        wc.lpszClassName = row.name;
        g_controlAtoms[i] = RegisterClassExW(&wc);
        if (!g_controlAtoms[i]) {
            if (plotBrush) DeleteObject(plotBrush);
            LibraryMessageBox(nullptr, L"ZephInit", L"RegisterFailed", MB_OK);
        }
    }
}

void UnregisterWindowClasses(HINSTANCE module) {
    for (int i = 0; i < kControlClassCount; ++i) {
        if (g_controlAtoms[i]) UnregisterClassW(kControlClasses[i].name, module);
        g_controlAtoms[i] = 0;
    }
    const wchar_t* names[2] = {ZEPHCTRL_FADEREDIT, ZEPHCTRL_PLATEEDIT};
    for (int i = 0; i < 2; ++i) {
        if (g_editAtoms[i]) UnregisterClassW(names[i], module);
        g_editAtoms[i] = 0;
    }
}
