// The fine pass: a point still in doubt after the pairs is computed again
// with its delta in MPFR at FINE_BITS against the first reference kept at
// those bits (ReferenceOrbit::fine_re), its first iterations taken at once
// as B(k) dc while the orbit is linear in c, as the pairs take them. Far
// fewer bits than the point's own MPFR orbit would need (those place c in
// the plane), and most iterations skipped: the points whose orbits only
// these many bits follow cost a fraction of their own orbits.
#pragma once

#include <mpfr.h>

#include <vector>

#include "deep/mpfr_array.h"
#include "deep/mpfr_value.h"
#include "deep/point.h"
#include "deep/wide_start.h"

enum { FINE_BITS = 320 };

// The start at FINE_BITS (deep/wide_start.h), B at FINE_BITS, with a
// tolerance of 2^-(FINE_BITS + 8).
using FineStart = LinearStart<MpfrArray>;

// From an orbit with its fine parts, as far as the reach stays at or above
// dc_min (build_linear_start; dc_min and the reach in units of 2^dc_unit).
void build_fine_start(const ReferenceOrbit &orbit, long double dc_min, FineStart &start, long dc_unit = 0);

// The bound of a delta of size z_size started at iteration m of the start
// (start_error with the fine start's tolerance and rounding). Below the
// range of long double z_size and the bound are in units of 2^u, c_error in
// those of dc, 2^E, and b_unit = u - E (B's size read in units of 2^b_unit,
// so that |B| c_error comes out in units of 2^u); 0 above it.
long double fine_start_bound(const FineStart &start, long m, long double z_size, long double c_error,
                             long b_unit = 0);

// Numbers of FINE_BITS a thread works with.
struct FineScratch {
    Mpfr dc_re{FINE_BITS}, dc_im{FINE_BITS}, z_re{FINE_BITS}, z_im{FINE_BITS}, w_re{FINE_BITS}, w_im{FINE_BITS},
        a{FINE_BITS}, b{FINE_BITS}, t{FINE_BITS};
};

// Called at every step of a traced point with the steps taken, W and the
// bound, for the property test of the bound; and (delta, where set) with
// the reference iteration m, the delta z before the step and the bound in
// units of 2^unit, which below the range of long double is what holds it.
struct FineTrace {
    void (*step)(void *context, long n, mpfr_srcptr w_re, mpfr_srcptr w_im, long double error);
    void *context;
    void (*delta)(void *context, long n, long m, mpfr_srcptr z_re, mpfr_srcptr z_im, long double error,
                  long unit) = nullptr;
};

// The delta at the start's end: s.z = B(m) dc for dc = (s.dc_re, s.dc_im),
// with m the iteration returned: the last whose reach covers |dc| and c's
// error, the true c being within both of the reference's (dc's size and
// c_error in units of 2^dc_unit, those of the start's reach).
long fine_started_delta(const FineStart &start, FineScratch &s, long double c_error, long dc_unit = 0);

// The point c = C + dc with dc = (s.dc_re, s.dc_im), set by the caller,
// against work.orbit's fine parts; doubtful when even this bound grew too
// large. Where work.scaled is set, c_error is in its units and so is the
// start's reach.
PointResult fine_point(const PointWork &work, const FineStart &start, FineScratch &s,
                       const FineTrace *trace = nullptr);
