// N in work mode: the nucleus of lowest period in the square about the
// crosshair, found as orxtool nucleus finds it, so that a deep zoom can be
// aimed at a minibrot. Periods up to the picture's depth are tried (at
// least 100, at most 100,000).
#pragma once

#include <cstdint>

// Looks in the square of NUCLEUS_SQUARE_SIDE points about (x, y), then in
// the whole picture; when the
// nucleus lies in the picture the crosshair moves to its nearest point. The
// title tells the period and size, or why none was found; returns true (the
// title holds that until the next key).
bool aim_at_nucleus(int16_t *x, int16_t *y);

enum { NUCLEUS_SQUARE_SIDE = 40 };
