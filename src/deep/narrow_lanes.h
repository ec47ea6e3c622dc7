// Many narrow orbits at once: the points of a list iterated in pairs of
// doubles as narrow_point iterates one (deep/point.h), sixteen at a time in
// the lanes of two AVX-512 registers a value where the processor has them,
// else four in those of AVX2, each lane taking the list's next point as soon as its
// own ends. Every lane does exactly the operations narrow_point does, in
// the same order (the same two-products by a fused multiply-subtract), so
// the counts and the verdicts are narrow_point's, bit for bit. Where the
// processor has neither (AVX2 is taken with FMA only), or ORX_DEEP_LANES=0 is in the environment, the
// points go through narrow_point one by one; ORX_DEEP_LANES=4 takes the
// AVX2 lanes where AVX-512 is there too.
#pragma once

#include <cstddef>

#include "deep/point.h"

// Whether narrow_points uses lanes, and which: the processor's widest
// registers (asked once) unless ORX_DEEP_LANES (read at each call) asks for
// narrower ones. The width is that of a register in doubles: 8 (AVX-512,
// whose narrow lanes take two registers a value: sixteen orbits), 4 (AVX2),
// or 0 for none.
bool narrow_lanes_in_use();
int narrow_lanes_width();

// results[k] = narrow_point(work, dc_re[k], dc_im[k]) for k < count.
void narrow_points(const PointWork &work, const Wide *dc_re, const Wide *dc_im, size_t count, PointResult *results);
// results[k] = double_point(work, dc_re[k], dc_im[k]) for k < count, in
// the same lanes (one plain double a number: the pass before the pairs).
void double_points(const PointWork &work, const Wide *dc_re, const Wide *dc_im, size_t count, PointResult *results);
