// The mouse as a second way into the screens: a mouse event is turned into
// what the keys would have done, so that every screen keeps its key loop.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The picture point (0 ... 399 each) under the event; false off the points
// the cursors may stand on.
bool mouse_picture_point(const MouseEvent &event, int16_t *x, int16_t *y);
// Over a menu of count items: a click highlights the item under it as
// PgUp/PgDn would, a double click also runs it (the result is then the
// Enter key's code; else -1, a code no screen answers).
int mouse_on_menu(const MouseEvent &event, const char *const *items, int16_t count,
                  int16_t *mark, int16_t *item);
