// The editor frame: bar geometry (plain functions over the record), and the painting of the bar
// buttons shared by DrawDialog and DialogRedawButtons.
//
// Bar geometry, with the client rectangle (L, T, R, B): the bar is the strip B-22 .. B. Its buttons
// start at barEnd = R - 130 - 48 (file) - 48 (undo) - 72 (A/B) - 24 (help), each group counted
// only when its DLGB_ bit is set, and run left to right: A, slot copy, B; undo, redo; open, save;
// help; then the 99-pixel settings button, which ends at R - 31 where the right side strip begins.
#pragma once

#include <windows.h>

#include "zeph_ctrl.h"

constexpr int kBarHeight = 22;
constexpr int kBarButtonWidth = 24;
constexpr int kSettingsButtonWidth = 99;
constexpr int kSideStripWidth = 31;
constexpr int kMaxBarButtons = 10;

struct BarButtonRect {
    tagDlgMouseState state;
    RECT rect;
};

int BarButtonsLeft(const tagDlgInfo& info);
// The record's bar buttons left to right; returns their number.
int BarButtonLayout(const tagDlgInfo& info, BarButtonRect out[kMaxBarButtons]);
// The bar button under `point` (right and bottom edges excluded); DMS_NONE for none.
tagDlgMouseState BarHitTest(const tagDlgInfo& info, POINT point);

// Which picture and which cut of it a bar button shows for the pressed state `pressed`.
struct BarButtonPicture {
    HBITMAP bitmap;
    int srcX;
    int width;
};
BarButtonPicture BarButtonPictureOf(const tagDlgInfo& info, tagDlgMouseState button,
                                    tagDlgMouseState pressed);

// Draws every bar button of the record into `dc`, `pressed` drawn down.
void DrawBarButtons(HDC dc, const tagDlgInfo& info, tagDlgMouseState pressed);
