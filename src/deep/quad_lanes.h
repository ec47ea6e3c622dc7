// Deltas of about 200 bits for the points the pairs of doubles leave in
// doubt: each number the unevaluated sum of four doubles, the orbits run
// eight at a time in the lanes of AVX-512 registers or four in those of
// AVX2 (the narrow lanes' widths, deep/narrow_lanes.h), one at a time in plain doubles elsewhere or with
// ORX_DEEP_LANES=0, every width doing the same operations in the same order,
// so that the counts, verdicts and escape values are the same bit for bit.
//
// Double's exponent ends at 2^-1022, far above the deltas of deep squares
// (2^-997 at 1e-300, 2^-16000 at 1e-4900), so each orbit carries its delta
// as s = z 2^k with a power-of-two scale k of its own, changed (exactly) when
// |s| drifts; the error bound is kept in the same scaled units. Below the
// range of long double (PointWork::scaled) the same holds from the orbit's
// beginning: its start is read in the spacing's units and its first bound
// made in the orbit's own. The error
// analysis, every constant below and what falls below the range are in
// docs/deep_numerics.md, "Four doubles in lanes".
#pragma once

#include <mpfr.h>

#include <cstddef>
#include <vector>

#include "deep/fine.h"
#include "deep/mpfr_array.h"
#include "deep/point.h"

// The relative error charged per unit of the step's formula (4 |Z| |z| +
// 2 |z|^2 + |dc|), 16 times the bound of one sum or product; the escape
// test's margin on the high parts; what a step may lose below the range of
// double, in scaled units (docs/deep_numerics.md, "Four doubles in lanes").
inline constexpr double QUAD_ROUNDING = 0x1p-196;
inline constexpr double QUAD_TEST = 0x1p-48;
inline constexpr double QUAD_UNDERFLOW = 0x1p-1000;

// The reference orbit Z(0) ... Z(length) as four doubles a part, from an
// orbit with its fine parts: re[8 m + j] and im at 8 m + 4 + j.
struct QuadReference {
    std::vector<double> parts;
    long length = 0;
};
void quad_reference(const ReferenceOrbit &orbit, QuadReference &quad);

// What the points of a pass share: the first reference (work.orbit) with
// its fine parts, their four doubles, and the linear start at fine bits.
struct QuadWork {
    const PointWork *work;
    const QuadReference *reference;
    const FineStart *start;
};

// The width of the lanes quad_points uses: 8, 4, or 1 (one at a time).
int quad_lanes_width();

// The points c = C + dc, dc = (dc_re[k], dc_im[k]) at FINE_BITS, for k <
// count: counts, escape values, and doubtful when even this bound grew too
// large.
void quad_points(const QuadWork &work, const MpfrArray &dc_re, const MpfrArray &dc_im, size_t count,
                 PointResult *results);

// For tests of the bound: one point computed one at a time, traced at every
// step with W as four doubles (unscaled) and the bound of its error; and
// (delta, where set) with the reference iteration m, the scaled delta s =
// z 2^k as four doubles a part and the bound in the same units, which below
// the range of long double is what holds it.
struct QuadTrace {
    void (*step)(void *context, long n, const double *w_re, const double *w_im, long double error);
    void *context;
    void (*delta)(void *context, long n, long m, const double *s_re, const double *s_im, long k,
                  double error) = nullptr;
};
PointResult traced_quad_point(const QuadWork &work, mpfr_srcptr dc_re, mpfr_srcptr dc_im, const QuadTrace &trace);
