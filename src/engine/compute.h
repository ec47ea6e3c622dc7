// The computation driver: the four outer lines, the fixed quadtree of
// 400, 200, 100 and 50-point blocks, and the 10 x 10 cells.
#pragma once

#include <cstdint>

enum ComputeResult : int16_t {
    COMPUTE_COMPLETED = 0,
    COMPUTE_STOPPED = 1,  // keep_going was 0 at a check
};
ComputeResult compute_picture(void);
ComputeResult compute_quadtree(void);

enum BlockTest : int16_t {
    BLOCK_UNIFORM = 0,  // one count all round the border: the block is filled
    BLOCK_MIXED = 1,
};
BlockTest test_block(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void fill_block(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void split_block(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void compute_block(int16_t x, int16_t y);
void fill_cell(int16_t x, int16_t y);
void compute_cell(int16_t x, int16_t y);
