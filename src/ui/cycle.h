// Colour cycling: the picture colours 1 ... 250 rewritten register by
// register with the shown palette shifted, until Esc.
#pragma once

#include <cstdint>

void cycle_colours(void);
void set_shifted_register(int16_t reg, int16_t palette, int16_t shift);
