// Bar-button presses of the editor frame, and the file dialogs the open and save buttons run.
//
// A press runs from a mouse-down on a bar button to the following mouse-up, with the mouse captured
// for the editor window. The press ends first (state cleared, capture released, buttons redrawn
// up) and only then does the button's action run, so a modal dialog never opens over a held bar.
// A press whose capture was taken away ends at the next mouse message without its action.
#include <windows.h>
#include <commdlg.h>

#include "frame.h"
#include "library.h"
#include "resource_ids.h"

namespace {

void postCommand(const tagDlgInfo& info, WORD command) {
    if (info.editorWindow && IsWindow(info.editorWindow))
        PostMessageW(info.editorWindow, WM_COMMAND, MAKEWPARAM(command, 1), 0);
}

void runAction(tagDlgInfo* info, tagDlgMouseState button) {
    switch (button) {
    case DMS_SETTINGS:
        DialogSettings(info);
        break;
    case DMS_HELP:
        postCommand(*info, IDM_HELP);
        break;
    case DMS_OPEN:
        DialogOpen(info);
        break;
    case DMS_SAVE:
        DialogSave(info);
        break;
    case DMS_UNDO:
        postCommand(*info, IDM_UNDO);
        break;
    case DMS_REDO:
        postCommand(*info, IDM_REDO);
        break;
    case DMS_SELECT_A:
        if (info->abSlot == 1) postCommand(*info, IDM_SELECT_A);
        break;
    case DMS_SELECT_B:
        if (info->abSlot == 0) postCommand(*info, IDM_SELECT_B);
        break;
    case DMS_COPY_AB:
        postCommand(*info, IDM_COPY_AB);
        break;
    default:
        break;
    }
}

bool holdsCapture(const tagDlgInfo& info) {
    return info.editorWindow && GetCapture() == info.editorWindow;
}

// Ends the press: no button held, capture released (when still ours), buttons drawn up.
void endPress(tagDlgInfo* info) {
    info->mouseState = DMS_NONE;
    if (holdsCapture(*info)) ReleaseCapture();
    DialogRedawButtons(info, DMS_NONE);
}

// Shows the open or save dialog; true with the chosen path in `path` (260 characters).
bool runFileDialog(const tagDlgInfo& info, bool save, wchar_t* path) {
    wchar_t filter[64 + 8] = {};
    int nameLength = LoadStringW(g_library.module, IDS_FXP_FILTER, filter, 64);
    if (nameLength <= 0) nameLength = 0;
    // "<name>\0*.fxp\0\0"
    wcscpy(filter + nameLength + 1, L"*.fxp");
    filter[nameLength + 1 + 5 + 1] = L'\0';
    wchar_t title[64] = {};
    LoadStringW(g_library.module, save ? IDS_SAVE_TITLE : IDS_OPEN_TITLE, title, 64);

    path[0] = L'\0';
    OPENFILENAMEW request{};
    request.lStructSize = sizeof(request);
    request.hwndOwner = info.editorWindow && IsWindow(info.editorWindow) ? info.editorWindow : nullptr;
    request.hInstance = g_library.module;
    request.lpstrFilter = filter;
    request.nFilterIndex = 1;
    request.lpstrFile = path;
    request.nMaxFile = MAX_PATH;
    request.lpstrTitle = title;
    request.lpstrDefExt = L"fxp";
    // The host's current folder is left alone; saving over a file asks first.
    request.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                    (save ? OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL ok = save ? Seams().getSaveFileName(&request) : Seams().getOpenFileName(&request);
    path[MAX_PATH - 1] = L'\0';
    return ok && path[0];
}

void fileDialog(tagDlgInfo* info, bool save) {
    if (!info) return;
    wchar_t path[MAX_PATH];
    if (!runFileDialog(*info, save, path)) return;
    if (info->editorWindow && IsWindow(info->editorWindow))
        SendMessageW(info->editorWindow, save ? DLGM_SAVEPROGRAM : DLGM_OPENPROGRAM,
                     reinterpret_cast<WPARAM>(path), 0);
}

} // namespace

extern "C" void WINAPI DialogMouseDown(POINT point, tagDlgInfo* info) {
    if (!info) return;
    info->mouseState = BarHitTest(*info, point);
    if (info->mouseState == DMS_NONE) return;
    if (info->editorWindow && IsWindow(info->editorWindow)) SetCapture(info->editorWindow);
    DialogRedawButtons(info, info->mouseState);
}

extern "C" void WINAPI DialogMouseMove(POINT point, tagDlgInfo* info) {
    if (!info || info->mouseState == DMS_NONE) return;
    if (!holdsCapture(*info)) {
        endPress(info);
        return;
    }
    DialogRedawButtons(info, BarHitTest(*info, point) == info->mouseState ? info->mouseState : DMS_NONE);
}

extern "C" void WINAPI DialogMouseUp(POINT point, tagDlgInfo* info) {
    if (!info || info->mouseState == DMS_NONE) return;
    const tagDlgMouseState pressed = info->mouseState;
    const bool act = holdsCapture(*info) && BarHitTest(*info, point) == pressed;
    endPress(info);
    if (act) runAction(info, pressed);
}

extern "C" void WINAPI DialogOpen(tagDlgInfo* info) {
    fileDialog(info, false);
}

extern "C" void WINAPI DialogSave(tagDlgInfo* info) {
    fileDialog(info, true);
}
