// The computation driver: the four outer lines, the fixed quadtree of
// 400, 200, 100 and 50-point blocks, and the 10 x 10 cells.
#pragma once

#include <cstdint>

// 0 completed, 1 stopped because keep_going was 0.
int16_t compute_picture(void);
int16_t compute_quadtree(void);
// 0 uniform border, 1 not.
int16_t test_block(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void fill_block(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void split_block(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void compute_block(int16_t x, int16_t y);
void fill_cell(int16_t x, int16_t y);
void compute_cell(int16_t x, int16_t y);
