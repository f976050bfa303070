// The library's fourteen window classes: twelve control classes served by ControlWndProc and the
// two in-place edit classes built on the system EDIT class.
#pragma once

#include <windows.h>

class ControlBase;
struct ControlClass;

using ControlFactory = ControlBase* (*)(HWND window, const ControlClass* controlClass);

enum ControlClassFlags : unsigned {
    kClassWantsArrows = 0x1,  // answers WM_GETDLGCODE with DLGC_WANTARROWS
    kClassNoTabStop = 0x2,    // removes WS_TABSTOP from its style when created
    kClassNoClickFocus = 0x4, // a click does not take the focus
};

struct ControlClass {
    const wchar_t* name;
    UINT styles;
    bool plotBackground;    // class background: the pattern of bitmap 1209; else the null brush
    unsigned flags;         // ControlClassFlags
    ControlFactory factory; // null: a plain ControlBase stands in
};

constexpr int kControlClassCount = 12;
extern const ControlClass kControlClasses[kControlClassCount];

// The row of a window's class, by class atom; null for windows of any other class.
const ControlClass* ControlClassOf(HWND window);

// Which of the two in-place edit classes a window belongs to: 1 fader edit, 2 plate edit, 0 none.
int EditClassOf(HWND window);

// At attach, after the shared GDI objects: the in-place edit classes modelled on the system EDIT
// class, then the control classes; at detach, their unregistering. Registration failures of the
// control classes are reported by message box; the edit classes' are not.
void RegisterWindowClasses(HINSTANCE module);
void UnregisterWindowClasses(HINSTANCE module);
