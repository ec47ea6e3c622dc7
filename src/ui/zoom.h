// The zoom dialogue: sizing the square, the name and depth fields, and the
// computation of the child picture with the interrupt menu bound.
#pragma once

#include <cstdint>

enum { FIELD_SIZE = 16 };  // 15 characters and the terminator

// 0 new picture, 1 cancelled, 2 abandoned.
int16_t zoom_dialogue(int16_t x0, int16_t y0);
void text_field(int16_t x, int16_t y, char *destination);
int16_t number_field(int16_t x, int16_t y);
