// One point of a deep picture: its count by direct 80-bit iteration or by
// perturbation against the reference orbit, and its continuous escape
// value when asked for.
#pragma once

#include <cstdint>

#include "deep/bilinear.h"
#include "deep/reference.h"
#include "deep/wide.h"
#include "deep/wide_start.h"

struct ScaledWork;  // deep/scaled_point.h

struct PointWork {
    const ReferenceOrbit *orbit;
    const BilinearTable *bilinear;  // nullptr: every iteration perturbed
    long double centre_re, centre_im;  // the reference point in 80-bit
    long double offset_re, offset_im;  // the picture's centre less the reference
    int32_t depth;
    bool smooth;
    const WideStart *start = nullptr;  // wide_point's first iterations; nullptr: none
    // perturbed_point keeps its error bound in double, which is right only
    // where every term of it is inside the range of double: spacings of
    // DOUBLE_BOUND_SPACING and more (double_bound_for).
    bool double_bound = false;
    // Added to the error bound each step: how far the c iterated may be
    // from the point's exact decimal c, and the reference's own rounding a
    // step (c_error_for); a constant error each step acts as an error of c.
    long double c_error = 0;
    // Below the range of long double (deep/scaled_point.h): dc and c_error
    // are in units of 2^scaled->exponent; nullptr: in plain 80-bit values.
    const ScaledWork *scaled = nullptr;
};

// An upper bound of one rounding of an 80-bit orbit, relative, with room
// for the roundings of the bound itself where it is kept in double
// (docs/deep_numerics.md, "Conventions").
inline constexpr double ROUNDING_BOUND = 0x1.0001p-63;

// The c error for c rounded at c_bits with |re c| + |im c| = c_size, and a
// reference orbit iterated at reference_bits (docs/deep_numerics.md, "The
// point that is computed"), in units of 2^unit_exponent.
long double c_error_for(long c_bits, long reference_bits, long double c_size, long unit_exponent = 0);

// docs/deep_numerics.md, "Conventions".
inline constexpr long double DOUBLE_BOUND_SPACING = 1e-250L;
inline bool double_bound_for(long double spacing) { return spacing >= DOUBLE_BOUND_SPACING; }

// What the escape test's own arithmetic may be off by, beside the orbit's
// error: W = Z + z rounded from the rounded Z, and |W|^2 in three roundings
// (docs/deep_numerics.md, "Escape tests").
inline constexpr long double ESCAPE_MARGIN = 0x1p-60L;

struct PointResult {
    int32_t count;
    double smooth;  // with PointWork::smooth, else 0
    // The bound of the rounding errors the orbit gathered grew too large to
    // trust the count (deep/doubt.h): the point goes on to the passes of more
    // bits against the centre's reference (pairs of doubles, pairs of long
    // doubles, 320-bit deltas), then to references of its own neighbourhood
    // and its own orbit (deep/repair_passes.h).
    bool doubtful;
};

// The continuous escape value of a point that escaped at z after count
// steps (0 without work.smooth or when it did not escape).
double point_escape_value(const PointWork &work, int32_t count, long double z_re, long double z_im,
                          long double dc_re, long double dc_im);

// c = centre + dc, iterated from z = 0 in 80-bit arithmetic.
PointResult direct_point(const PointWork &work, long double dc_re, long double dc_im);
// c = C + dc against the reference orbit of C: z is the difference from the
// reference, taken over as the whole value at reference iteration 0
// (rebased) when the orbit comes nearer 0 than to the reference, and when
// the reference orbit ends.
PointResult perturbed_point(const PointWork &work, long double dc_re, long double dc_im);
// The same, its orbit also watched for an attracting cycle (deep/interior.h):
// depth + 1, settled, as soon as one is proven; the same count otherwise.
PointResult perturbed_point_watched(const PointWork &work, long double dc_re, long double dc_im);
// The same in wide arithmetic (about 128 bits) against an orbit with its
// low parts, every iteration perturbed (work.bilinear is not used): for the
// points whose 80-bit error bound grew too large. Its own bound is that of
// the wide roundings, and doubtful says when even that grew too large.
PointResult wide_point(const PointWork &work, Wide dc_re, Wide dc_im);
// The same in pairs of doubles (about 106 bits, several times faster),
// against an orbit with its narrow parts (narrow_orbit); also doubtful when
// z grows too small for the range of double.
PointResult narrow_point(const PointWork &work, Wide dc_re, Wide dc_im);

// A pair orbit between its steps: what the loop of wide_point and
// narrow_point carries, so that the lanes of deep/narrow_lanes.h, which
// take several narrow orbits a step at a time, begin and end each orbit
// as narrow_point does.
template <class T, class N = Pair<T>>
struct PairOrbit {
    N dc_re, dc_im, z_re, z_im, w_re, w_im;
    long double dc_re_80, dc_im_80;  // dc's high parts, for the escape value
    T dc_charge, error;  // dc's size with c's error folded in; the bound
    bool unsure, in_range;
    long m;     // reference iteration
    int32_t n;  // the count so far
};
using NarrowOrbit = PairOrbit<double>;

// The narrow orbit of c = C + dc before its first step (after the start).
NarrowOrbit narrow_begin(const PointWork &work, Wide dc_re, Wide dc_im);
// The count and the verdict of a narrow orbit that ended: escaped (w the
// escaped value), past the depth, or out of range (in_range false).
PointResult narrow_end(const PointWork &work, const NarrowOrbit &orbit);

// The narrow orbit's limits: an escape test on the high parts within
// NARROW_TEST of 4 could go either way; below NARROW_SMALLEST (far enough
// above the range's end that the low parts of z and of every product that
// counts stay normal; a dc below the range, 0 as a pair, is then far too
// small beside z to change it) |z_re| + |z_im| ends the orbit as out of
// range; NARROW_UNDERFLOW is what a step may lose to underflow
// (docs/deep_numerics.md, "Pairs of doubles and of long doubles").
inline constexpr double NARROW_TEST = 0x1p-48;
inline constexpr double NARROW_SMALLEST = 0x1p-800;
inline constexpr double NARROW_UNDERFLOW = 0x1p-1000;

// One plain double a number, with the members and operations of a pair that
// the orbit's step takes (hi its value): the doubles' pass, which settles
// most points of a chaotic square at a fifth of a pair step's operations and
// leaves those in doubt to the pairs.
struct Plain {
    double hi;
    static constexpr double lo = 0;
};
inline Plain operator+(Plain a, Plain b) { return Plain{a.hi + b.hi}; }
inline Plain operator-(Plain a, Plain b) { return Plain{a.hi - b.hi}; }
inline Plain operator*(Plain a, Plain b) { return Plain{a.hi * b.hi}; }
inline Plain factor(Plain a) { return a; }
inline Plain scaled(Plain a, double power_of_two) { return Plain{a.hi * power_of_two}; }
using DoubleOrbit = PairOrbit<double, Plain>;

// The doubles' limits (docs/deep_numerics.md, "Plain doubles"): a rounding,
// u = 2^-53 with room for the second-order terms and for a long double's
// rounding to double; the escape test's margin; the bound's charges of a
// step, DOUBLE_Z_TERM u |Z| |z| + DOUBLE_Z2_TERM u |z|^2 + DOUBLE_DC_TERM
// u |dc|; what a step and its bound may lose to underflow.
inline constexpr double DOUBLE_ROUNDING = 0x1.01p-53;
// The rounding rebase_charge takes (three, so that its ceiling of two
// covers |W| + |Z| up to 6).
inline constexpr double DOUBLE_REBASE = 3 * DOUBLE_ROUNDING;
inline constexpr double DOUBLE_TEST = 0x1p-44;
inline constexpr double DOUBLE_Z_TERM = 24;
inline constexpr double DOUBLE_Z2_TERM = 8;
inline constexpr double DOUBLE_DC_TERM = 3;
inline constexpr double DOUBLE_UNDERFLOW = 0x1p-1064;

// As narrow_point in plain doubles: in doubt where the pairs may settle it.
PointResult double_point(const PointWork &work, Wide dc_re, Wide dc_im);
DoubleOrbit double_begin(const PointWork &work, Wide dc_re, Wide dc_im);
PointResult double_end(const PointWork &work, const DoubleOrbit &orbit);

// For tests of the bounds: called at every step an orbit computes (not
// those a bilinear step skips) with the step, W as computed and the bound
// of its error before the step.
struct OrbitTrace {
    void (*step)(void *context, long n, Wide w_re, Wide w_im, long double error);
    void *context;
};
enum PointKind { POINT_80, POINT_80_DOUBLE_BOUND, POINT_80_WATCHED, POINT_NARROW, POINT_WIDE, POINT_DOUBLE };
// The point as perturbed_point (its bound kept in long double or double),
// perturbed_point_watched, narrow_point, wide_point or double_point
// computes it, traced; for the 80-bit kinds dc is the high parts.
PointResult traced_point(const PointWork &work, PointKind kind, Wide dc_re, Wide dc_im, const OrbitTrace &trace);
