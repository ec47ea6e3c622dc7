// The menu that Print Screen opens while a zoom is computed: continue,
// change the palette, or go back to the file menu.
#pragma once

#include <cstdint>

// The item the interrupt menu drew highlighted last (0 at program start,
// kept from one opening to the next).
extern int16_t interrupt_menu_mark;
// No item remembered, as in a fresh process.
void interrupt_menu_reset(void);

// Runs with the computation suspended; its only effects on it are
// keep_going and the colour registers.
void interrupt_menu(void);
