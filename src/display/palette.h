// The six palettes, built once, and the palette on show.
#pragma once

#include <cstdint>

enum { PALETTES = 6, PALETTE_BYTES = 768 };
extern uint8_t palette_table[PALETTES * PALETTE_BYTES];

void build_palettes(void);
void show_next_palette(void);
int16_t shown_palette_number(void);
void set_colour_block(const uint8_t *table, int16_t first, int16_t count);
