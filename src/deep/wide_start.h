// Where a wide orbit begins: from z = 0 at reference iteration 0 the delta
// of a point c = C + dc is B(k) dc, B the reference's derivative by C
// (B(1) = 1, B(k+1) = 2 Z(k) B(k) + 1), for as long as the z^2 that this
// leaves out stays below WIDE_START_TOLERANCE of 2 Z z at every step:
// |B(j) dc| < 2 tol |Z(j)|. Deep below the end stop that is most of the
// iterations a point makes against the reference, taken here at once.
#pragma once

#include <vector>

#include "deep/reference.h"
#include "deep/wide.h"

// The z^2 term left out of a step, relative to the linear term
// (docs/deep_numerics.md, "The linear starts").
inline constexpr long double WIDE_START_TOLERANCE = 0x1p-128L;

struct WideStart {
    // B(k), k = 0 ... K; B(0) = 0.
    std::vector<Wide> b_re, b_im;
    // reach[k]: the largest |dc_re| + |dc_im| for which B(k) dc is the delta
    // at iteration k; never increasing; reach[0] and reach[1] are infinite.
    std::vector<long double> reach;
};

// From an orbit with its low parts, as far as the reach stays at or above
// dc_min, and never to the orbit's last iteration or where |Z| comes near 2.
void build_wide_start(const ReferenceOrbit &orbit, long double dc_min, WideStart &start);

// The iteration a point of |dc_re| + |dc_im| = dc_size starts at: the
// largest k with reach[k] >= dc_size, of a reach that never increases.
long linear_start_at(const std::vector<long double> &reach, long double dc_size);

// The bound of a delta started at iteration m, of size z_size, with B(m) of
// size b_size: the m left-out terms of at most tolerance each and the m
// steps of B's recurrence, per_step = tolerance + 4 roundings of it, the
// rounding of B(m) dc, and c's error carried by B (docs/deep_numerics.md,
// "The linear starts"). In the arithmetic of the pass's bound.
template <class T>
inline T start_error(long m, T per_step, T rounding, T z_size, T b_size, T c_error) {
    return (static_cast<T>(m) * per_step + rounding) * z_size + b_size * c_error;
}
inline long wide_start_at(const WideStart &start, long double dc_size) {
    return linear_start_at(start.reach, dc_size);
}
