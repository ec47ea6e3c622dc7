// The zoom dialogue: sizing the square, the name and depth fields, and the
// computation of the child picture with the interrupt menu bound.
#pragma once

#include <cstdint>

enum { FIELD_SIZE = 16 };  // 15 characters and the terminator

enum ZoomResult : int16_t {
    ZOOM_NEW_PICTURE = 0,  // the child was computed and saved
    ZOOM_CANCELLED = 1,    // Esc while sizing, or no at a question
    ZOOM_ABANDONED = 2,    // the computation was stopped from the interrupt menu
};
ZoomResult zoom_dialogue(int16_t x0, int16_t y0);
// The same square, name and confirm steps for a deep child of the shown
// picture (either kind): a depth of 1 ... 10,000,000, a square of at least
// one point, computed by the deep render and saved as NAME.orxd.
ZoomResult deep_zoom_dialogue(int16_t x0, int16_t y0);
void text_field(int16_t x, int16_t y, char *destination);
int16_t number_field(int16_t x, int16_t y);
