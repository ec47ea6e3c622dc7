// The picture's geometry, the same for every picture: 401 x 401 points
// (0 ... 400 each way), cut into 40 x 40 cells of 10 x 10 points, shown at a
// fixed place on the screen; the step that a span gives; and the one formula
// that gives a point's value c.
#pragma once

#include <cstdint>

#include "state/state.h"

constexpr int16_t PICTURE_POINTS = 401;  // points per side
constexpr int16_t PICTURE_SIDE = 400;    // the side in steps; row and column 400 are the edges
constexpr int16_t LAST_POINT = 399;      // the last point a cursor or a zoom square reaches
constexpr int16_t CELL_SIDE = 10;        // points per side of a cell, and the grid-line spacing
constexpr int16_t CELLS = 40;            // cells per side; cell (i, j) has corner (10 i, 10 j)

// A picture's depth (its iteration limit) is 1 ... PICTURE_DEPTH_MAX: what
// the zoom dialogue takes, what a header must hold to be a picture, and
// what orxtool and the PNG parameters accept. (Deep pictures go further:
// DEEP_DEPTH_MAX, store/deep_limits.h.)
constexpr int16_t PICTURE_DEPTH_MAX = 32000;

// Point (x, y) is screen pixel (x + 1, y + 78).
constexpr int16_t POINT_SCREEN_X = 1;
constexpr int16_t POINT_SCREEN_Y = 78;

// A picture's step from its span: span / 400, the divisor held in single
// precision as it always was. 400 is exact in it, so the quotient is the
// one 80-bit division; every maker of a header takes its step from here.
inline long double step_from_span(long double span) {
    constexpr float points_per_side = PICTURE_SIDE;
    return span / points_per_side;
}

// c of point (x, y) of the current header: products first, sums second, in
// 80-bit arithmetic, so that every caller gets the very same bits.
inline long double point_re(int16_t x) {
    return static_cast<long double>(x) * picture_header.step + picture_header.left;
}
inline long double point_im(int16_t y) {
    return picture_header.top - static_cast<long double>(y) * picture_header.step;
}
