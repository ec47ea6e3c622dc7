// The plain iteration that deep pictures are checked against: every point
// z -> z^2 + c from z = 0 in MPFR, c made exactly from the square at full
// precision, no perturbation, no approximation, no 80-bit value anywhere.
#pragma once

#include <cstdint>
#include <vector>

#include "deep/deep.h"

// The counts of the grid points (i, j) of the square's size x size grid
// (the grid of deep_render) at `bits` of precision (0: the square's own
// precision plus 32 bits), on `threads` threads.
// c_bits > 0: c is the grid point rounded at c_bits first (the c a deep
// picture at that working precision iterates), then iterated at `bits`.
std::vector<int32_t> plain_counts(const DeepSquare &square, int size,
                                  const std::vector<int> &points_i, const std::vector<int> &points_j,
                                  long bits, int threads, long c_bits = 0);
// Every point of the grid.
std::vector<int32_t> plain_grid(const DeepSquare &square, int size, long bits, int threads);
