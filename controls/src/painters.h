// The painters several controls share. All draw into `dc` only and restore what they select.
#pragma once

#include <windows.h>

// Push-button face: selected-face pattern when selected and not pressed, else the face pattern;
// sunken bevel when pressed or selected, raised otherwise; the text centred on one line with an
// end ellipsis, in the shadow colour and one pixel up and left in the text colour (disabled: the
// skin's dark and light colours).
void DrawButtonFace(HDC dc, const RECT& rect, int skin, const wchar_t* text, bool selected, bool pressed,
                    bool enabled);

// Value-box text field: bitmap 140's pattern, white and grey edges (swapped when sunken), black
// text centred, or with `splitAtMarker` the part before "%s" left- and the part after it
// right-aligned.
void DrawTextBox(HDC dc, const RECT& rect, const wchar_t* text, bool sunken, bool splitAtMarker);

// Two black L-shaped lines along the right and bottom of (x0, y0)-(x1, y1).
void DrawDropShadow(HDC dc, int x0, int y0, int x1, int y1);

// The raised value box of faders and plates; states 0 nothing pressed, 1 left box pressed, 2 right
// box pressed, 3 editing the left box, 4 editing the right box, 5 upper arrow pressed, 6 lower arrow
// pressed. Null texts draw the boxes without text.
void DrawValueBox(HDC dc, const RECT& rect, int state, const wchar_t* text0, const wchar_t* text1, bool split,
                  bool spinArrows);
