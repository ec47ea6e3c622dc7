// The title screen: background, the ORX banner, its underline, the two
// credit lines, then the panel.
#pragma once

#include <cstdint>

void draw_title_screen(void);
// Bit 7 of mask at x, bit 0 at x + 7.
void draw_mask_row(int16_t x, int16_t y, uint8_t mask, uint8_t colour);
