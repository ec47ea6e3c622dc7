// The grid-line scanners: one row or column computed point by point, with
// the node values and the uniform runs that the block test reads.
#pragma once

#include <cstdint>

void scan_row(int16_t x1, int16_t y, int16_t x2);
void scan_column(int16_t x, int16_t y1, int16_t y2);
void scan_bottom_edge(int16_t x1, int16_t y, int16_t x2);
void scan_right_edge(int16_t x, int16_t y1, int16_t y2);
