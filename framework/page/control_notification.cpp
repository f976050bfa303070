/*
 * Turns one control-library notification into a ControlNotification, filling only the fields its
 * kind uses and leaving the rest zero. Fader, button, row and plate notifications carry the
 * sending window in lParam, and its dialog id is looked up at the end. The plot's carry data in
 * lParam instead, so they take the focused window's id and leave the control null.
 */
#include "control_notification.h"

#include "zeph_ctrl.h"

bool DecodeNotification(UINT message, WPARAM wParam, LPARAM lParam, ControlNotification* out) {
    ControlNotification n{};
    n.message = message;
    n.control = reinterpret_cast<HWND>(lParam);
    switch (message) {
    case FDN_VALUE0:
    case FDN_VALUE1:
        n.kind = NotifyKind::Value;
        n.channel = message == FDN_VALUE1 ? 1 : 0;
        // The float's bits come in wParam here, mirroring the setters' lParam.
        n.value = ZephBitsToFloat(static_cast<LPARAM>(wParam));
        break;
    case FDN_TEXT0:
    case FDN_TEXT1:
        n.kind = NotifyKind::Text;
        n.channel = message == FDN_TEXT1 ? 1 : 0;
        NarrowText(reinterpret_cast<const wchar_t*>(wParam), n.text, kControlTextChars);
        break;
    case BTN_CLICKED:
        n.kind = NotifyKind::Click;
        break;
    case BRN_SELECT:
        n.kind = NotifyKind::Select;
        n.row = static_cast<int>(wParam);
        break;
    case PLN_TEXT:
        n.kind = NotifyKind::Text;
        NarrowText(reinterpret_cast<const wchar_t*>(wParam), n.text, kControlTextChars);
        break;
    case PLN_STEP:
        n.kind = NotifyKind::Step;
        // Only exactly 1 means up; any other value means down.
        n.up = wParam == 1;
        break;
    case PTN_MARKERPOS:
    case PTN_MARKERPOS2:
    case PTN_MARKERDONE:
    case PTN_DBLCLK:
        // lParam holds a value here, not a window, so the control taken from it above is
        // discarded.
        n.control = nullptr;
        n.kind = message == PTN_MARKERPOS    ? NotifyKind::Value
                 : message == PTN_MARKERPOS2 ? NotifyKind::Value2
                 : message == PTN_MARKERDONE ? NotifyKind::MarkerDone
                                             : NotifyKind::DoubleClick;
        if (message == PTN_DBLCLK) {
            n.value = ZephBitsToFloat(static_cast<LPARAM>(wParam));
            n.value2 = ZephBitsToFloat(lParam);
        } else {
            n.channel = static_cast<int>(wParam);
            n.value = ZephBitsToFloat(lParam);
        }
        {
            HWND focus = GetFocus();
            n.id = focus ? GetDlgCtrlID(focus) : 0;
        }
        *out = n;
        return true;
    default:
        return false;
    }
    n.id = n.control ? GetDlgCtrlID(n.control) : 0;
    *out = n;
    return true;
}
