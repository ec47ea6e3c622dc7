// Where a perturbed orbit begins, for every arithmetic B is iterated in:
// from z = 0 at reference iteration 0 the delta of a point c = C + dc is
// B(k) dc, B the reference's derivative by C (B(1) = 1, B(k+1) = 2 Z(k)
// B(k) + 1), for as long as the z^2 that this leaves out stays below the
// start's tolerance of 2 Z z at every step: |B(j) dc| < 2 tol |Z(j)|. Deep
// below the end stop that is most of the iterations a point makes against
// the reference, taken here at once. The table, the reach rule, the step a
// point starts at and the charge of a start are written once here
// (docs/deep_numerics.md, "The linear starts"); an arithmetic gives only
// its numbers and B's step: the pairs' here (WideStart), the fine pass's in
// deep/fine.cpp (FineStart).
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "deep/reference.h"
#include "deep/wide.h"

// The z^2 term left out of a step, relative to the linear term, for the
// pairs' start (docs/deep_numerics.md, "The linear starts").
inline constexpr long double WIDE_START_TOLERANCE = 0x1p-128L;
// What each step of the pairs' start charges: the tolerance and the four
// roundings of B's recurrence in pairs of long doubles.
inline constexpr long double WIDE_START_STEP = WIDE_START_TOLERANCE + 4 * WIDE_ROUNDING;
// |Z| at or above this ends every start: an escape test could be near
// (docs/deep_numerics.md, "The linear starts").
inline constexpr long double START_NEAR_ESCAPE = 2 - 0x1p-30L;

// A start's table: B(k), k = 0 ... K, in the arithmetic's own Numbers
// (B(0) = 0), and reach[k], the largest |dc_re| + |dc_im| for which B(k) dc
// is the delta at iteration k; never increasing; reach[0] and reach[1] are
// infinite.
template <class Numbers>
struct LinearStart {
    Numbers b_re, b_im;
    std::vector<long double> reach;
};

// The reach of step k from |Z(k)| and |B(k)|: tolerance |Z| / |B|, none
// once |Z| nears 2, and never above the reach of the step before.
inline long double start_reach(long double Z_size, long double b_size, long double tolerance, long double before) {
    long double reach = Z_size >= START_NEAR_ESCAPE ? 0.0L : tolerance * Z_size / b_size;
    return std::min(reach, before);
}

// A start from an orbit, as far as the reach stays at or above dc_min, and
// never to the orbit's last iteration or where |Z| comes near 2. dc_min and
// the reach are in units of 2^dc_unit (below the range of long double the
// spacing's exponent, docs/deep_numerics.md, "Below the range of long
// double"; 0 above it), |B| read in the inverse units so that reach = tol
// |Z| / (|B| 2^dc_unit) stays in range. The arithmetic gives:
//   Arith::Numbers, Arith::TOLERANCE;
//   length(orbit): B(k) is built for k < length at most;
//   begin(start, length): the table holding B(0) = 0 and B(1) = 1 only;
//   Z_size(orbit, k), b_size(start, k, dc_unit): the 80-bit hypot of Z(k)
//   and of B(k) 2^dc_unit;
//   step(orbit, k, start): B(k + 1) = 2 Z(k) B(k) + 1 pushed on the table.
template <class Arith>
void build_linear_start(const ReferenceOrbit &orbit, long double dc_min, Arith &arith,
                        LinearStart<typename Arith::Numbers> &start, long dc_unit = 0) {
    const size_t length = arith.length(orbit);
    arith.begin(start, length);
    start.reach.assign(2, std::numeric_limits<long double>::infinity());
    for (size_t k = 1; k + 1 < length; ++k) {
        long double Z_size = arith.Z_size(orbit, k);
        long double b_size = arith.b_size(start, k, dc_unit);
        long double reach = start_reach(Z_size, b_size, Arith::TOLERANCE, start.reach[k]);
        if (!(reach >= dc_min) || !std::isfinite(b_size))
            break;
        arith.step(orbit, k, start);
        start.reach.push_back(reach);
    }
}

// The iteration a point of |dc_re| + |dc_im| = dc_size starts at: the
// largest k with reach[k] >= dc_size, of a reach that never increases.
long linear_start_at(const std::vector<long double> &reach, long double dc_size);

// The bound of a delta started at iteration m, of size z_size, with B(m) of
// size b_size: the m left-out terms of at most the tolerance each and the m
// steps of B's recurrence, per_step = tolerance + 4 roundings of B's
// arithmetic, the rounding of B(m) dc in the pass's arithmetic, and c's
// error carried by B (docs/deep_numerics.md, "The linear starts"). In the
// arithmetic of the pass's bound.
template <class T>
inline T start_error(long m, T per_step, T rounding, T z_size, T b_size, T c_error) {
    return (static_cast<T>(m) * per_step + rounding) * z_size + b_size * c_error;
}

// The pairs' start: B in pairs of long doubles.
using WideStart = LinearStart<std::vector<Wide>>;

// From an orbit with its low parts (build_linear_start).
void build_wide_start(const ReferenceOrbit &orbit, long double dc_min, WideStart &start);

inline long wide_start_at(const WideStart &start, long double dc_size) {
    return linear_start_at(start.reach, dc_size);
}

// The delta at the start's end, B(m) dc: its real part, and its imaginary
// part in z_im.
inline Wide wide_started_delta(const WideStart &start, long m, Wide dc_re, Wide dc_im, Wide &z_im) {
    WideFactor br = factor(start.b_re[static_cast<size_t>(m)]);
    WideFactor bi = factor(start.b_im[static_cast<size_t>(m)]);
    WideFactor dr = factor(dc_re), di = factor(dc_im);
    z_im = br * di + bi * dr;
    return br * dr - bi * di;
}

// start_error of a pairs' start at m for a pass whose delta is kept in T
// with that rounding, the delta of size z_size.
template <class T>
inline T wide_start_bound(const WideStart &start, long m, T rounding, T z_size, T c_error) {
    const Wide &b_re = start.b_re[static_cast<size_t>(m)], &b_im = start.b_im[static_cast<size_t>(m)];
    T b_size = static_cast<T>(std::fabs(b_re.hi) + std::fabs(b_im.hi));
    return start_error<T>(m, static_cast<T>(WIDE_START_STEP), rounding, z_size, b_size, c_error);
}
