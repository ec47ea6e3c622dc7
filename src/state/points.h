// Where a picture point appears on the screen, and the painting of a square
// of points in one colour, shared by the engine's fills and the file reader.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "state/geometry.h"

inline void draw_point(int16_t x, int16_t y, uint8_t colour) {
    put_pixel(x + POINT_SCREEN_X, y + POINT_SCREEN_Y, colour);
}

// Points x1 ... x2 - 1 by y1 ... y2 - 1, x outer and y inner, one pixel call
// each, so that the screen fills in the order the program always drew it.
void paint_points(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
