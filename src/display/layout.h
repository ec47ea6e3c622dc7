// Where the fixed parts of the 640 x 480 screen stand: the note line and
// its message spot, the picture frame, the work area beside the picture, the
// magnifier, the info box and the menu box. Corners are inclusive pixels.
#pragma once

#include <cstdint>

#include "state/geometry.h"

struct ScreenBox {
    int16_t x1, y1, x2, y2;
};

// The note line: a framed strip above the picture with its label at the
// left and messages at (NOTE_X, NOTE_Y).
constexpr ScreenBox NOTE_LINE = {0, 51, 401, 73};
constexpr int16_t NOTE_LABEL_X = 3;
constexpr int16_t NOTE_X = 70;
constexpr int16_t NOTE_Y = 60;

// The frame lies one pixel outside the picture's points on every side.
constexpr ScreenBox PICTURE_FRAME = {POINT_SCREEN_X - 1, POINT_SCREEN_Y - 1,
                                     POINT_SCREEN_X + PICTURE_SIDE, POINT_SCREEN_Y + PICTURE_SIDE};

// Beside the picture: the area the magnifier and the readout live in.
constexpr ScreenBox WORK_AREA = {402, 60, 532, 245};
// The magnifier's cross of two bars, the readout box under it and the
// colour swatch inside that box.
constexpr ScreenBox MAGNIFIER_ROW_BAR = {404, 115, 502, 120};
constexpr ScreenBox MAGNIFIER_COLUMN_BAR = {450, 65, 455, 167};
constexpr ScreenBox READOUT_BOX = {414, 180, 492, 204};
constexpr ScreenBox READOUT_SWATCH = {470, 184, 486, 200};

constexpr ScreenBox INFO_BOX = {410, 265, 635, 338};
constexpr ScreenBox MENU_BOX = {410, 343, 635, 478};
