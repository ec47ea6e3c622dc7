// The six palettes, built once, and the palette on show.
#pragma once

#include <cstdint>

enum { PALETTES = 6, PALETTE_BYTES = 768 };
extern uint8_t palette_table[PALETTES * PALETTE_BYTES];

// The palette the next change shows, 0 ... 5; written only here.
extern int16_t current_palette;

void build_palettes(void);
// current_palette back to 0, as in a fresh process.
void palette_reset(void);
void show_next_palette(void);
int16_t shown_palette_number(void);
void set_colour_block(const uint8_t *table, int16_t first, int16_t count);
