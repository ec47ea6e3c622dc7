// The iteration is pair_point's (deep/point.cpp) in MPFR: the escape and
// rebasing tests on the 80-bit values of W and z, the error bound in long
// double, 2 Z z + z^2 in four products. The bound counts each MPFR rounding
// at 2^-(FINE_BITS - 4) of the size of its operands. Below the range of long
// double the sizes of z, dc and c's error and the bound are read in units of
// a power of two that follows the larger of |z| and the bound, as the scaled
// 80-bit pass keeps them (deep/scaled_point.h); the deltas themselves are
// MPFR numbers, which have the range.
#include "deep/fine.h"

#include <algorithm>
#include <cmath>

#include "deep/doubt.h"
#include "deep/interior.h"
#include "deep/mpfr_value.h"
#include "deep/scaled_point.h"
#include "deep/wide_start.h"

namespace {

// docs/deep_numerics.md, "The fine pass" and "The linear starts".
constexpr long double FINE_ROUNDING = 0x1p-316L;
constexpr long double FINE_TOLERANCE = 0x1p-328L;
// An escape test on the 80-bit values within this of 4 could go either way.
constexpr long double FINE_TEST = 0x1p-60L;
// Below the range of long double: what a step may lose to underflow, in the
// bound's units, and the range of those units the larger of |z| and the
// bound is kept in (docs/deep_numerics.md, "Below the range of long double").
constexpr long double FINE_UNDERFLOW = 0x1p-16400L;
constexpr long double FINE_SCALE_HIGH = 0x1p32L, FINE_SCALE_LOW = 0x1p-32L;

// |re| + |im| in units of 2^unit.
long double size_of(mpfr_srcptr re, mpfr_srcptr im, long unit = 0) {
    return std::fabs(mpfr_get_ld_in(re, unit)) + std::fabs(mpfr_get_ld_in(im, unit));
}

// The binary exponent of the larger part of a complex number, as ilogb
// gives it (a nonzero x is 2^e times [1, 2)); `none` for 0.
long exponent_of(mpfr_srcptr re, mpfr_srcptr im, long none) {
    long e = none;
    for (mpfr_srcptr x : {re, im})
        if (!mpfr_zero_p(x))
            e = e == none ? mpfr_get_exp(x) - 1 : std::max(e, static_cast<long>(mpfr_get_exp(x) - 1));
    return e;
}

// The units a fine orbit's sizes and bound are read in: 2^u, with dc and
// c's error handed over in units of 2^E (dc_unit = 2^(E - u)); u = E = 0
// above the range of long double.
struct FineUnits {
    long E = 0, u = 0;
    long double unit = 1, dc_unit = 1;
};

void set_units(FineUnits &f, long u) {
    f.u = u;
    f.unit = scaled_unit(u);
    f.dc_unit = scaled_unit(f.E - u);
}

// The units moved to 2^u, the bound with them (exact but below the range).
void move_units(FineUnits &f, long u, long double &error) {
    error = std::ldexp(error, static_cast<int>(std::clamp(f.u - u, -20000L, 20000L)));
    set_units(f, u);
}

// The units of the larger of |z| and the bound (never below dc's).
void follow_units(FineUnits &f, mpfr_srcptr z_re, mpfr_srcptr z_im, long double &error) {
    long u = exponent_of(z_re, z_im, f.E);
    if (error > 0)
        u = std::max(u, f.u + std::ilogb(error));
    move_units(f, std::max(u, f.E), error);
}

// (re, im) := (x_re, x_im) (y_re, y_im), with a and t as scratch.
void complex_product(mpfr_ptr re, mpfr_ptr im, mpfr_srcptr x_re, mpfr_srcptr x_im, mpfr_srcptr y_re,
                     mpfr_srcptr y_im, mpfr_ptr a, mpfr_ptr t) {
    mpfr_mul(a, x_re, y_re, MPFR_RNDN);
    mpfr_mul(t, x_im, y_im, MPFR_RNDN);
    mpfr_sub(a, a, t, MPFR_RNDN);
    mpfr_mul(t, x_re, y_im, MPFR_RNDN);
    mpfr_mul(im, x_im, y_re, MPFR_RNDN);
    mpfr_add(im, im, t, MPFR_RNDN);
    mpfr_set(re, a, MPFR_RNDN);
}

// B at FINE_BITS against the orbit's fine parts.
struct FineArith {
    using Numbers = MpfrArray;
    static constexpr long double TOLERANCE = FINE_TOLERANCE;

    static size_t length(const ReferenceOrbit &orbit) { return orbit.fine_re.size(); }
    static void begin(FineStart &start, size_t length) {
        start.b_re.reset(FINE_BITS, length);
        start.b_im.reset(FINE_BITS, length);
        Mpfr x(FINE_BITS);
        mpfr_set_zero(x, 1);
        start.b_re.push(x);  // B(0)
        start.b_im.push(x);
        start.b_im.push(x);  // B(1)
        mpfr_set_ui(x, 1, MPFR_RNDN);
        start.b_re.push(x);
    }
    static long double Z_size(const ReferenceOrbit &orbit, size_t k) {
        return std::hypot(mpfr_get_ld(orbit.fine_re[k], MPFR_RNDN), mpfr_get_ld(orbit.fine_im[k], MPFR_RNDN));
    }
    static long double b_size(const FineStart &start, size_t k, long dc_unit) {
        return std::hypot(mpfr_get_ld_in(start.b_re[k], -dc_unit), mpfr_get_ld_in(start.b_im[k], -dc_unit));
    }
    // B := 2 Z B + 1
    void step(const ReferenceOrbit &orbit, size_t k, FineStart &start) {
        complex_product(b_re, b_im, orbit.fine_re[k], orbit.fine_im[k], start.b_re[k], start.b_im[k], a, t);
        mpfr_mul_2ui(b_re, b_re, 1, MPFR_RNDN);
        mpfr_mul_2ui(b_im, b_im, 1, MPFR_RNDN);
        mpfr_add_ui(b_re, b_re, 1, MPFR_RNDN);
        start.b_re.push(b_re);
        start.b_im.push(b_im);
    }
    Mpfr b_re{FINE_BITS}, b_im{FINE_BITS}, a{FINE_BITS}, t{FINE_BITS};
};

}  // namespace

void build_fine_start(const ReferenceOrbit &orbit, long double dc_min, FineStart &start, long dc_unit) {
    FineArith arith;
    build_linear_start(orbit, dc_min, arith, start, dc_unit);
}

long double fine_start_bound(const FineStart &start, long m, long double z_size, long double c_error,
                             long b_unit) {
    long double b_size = size_of(start.b_re[static_cast<size_t>(m)], start.b_im[static_cast<size_t>(m)], b_unit);
    return start_error<long double>(m, FINE_TOLERANCE + 4 * FINE_ROUNDING, FINE_ROUNDING, z_size, b_size, c_error);
}

long fine_started_delta(const FineStart &start, FineScratch &s, long double c_error, long dc_unit) {
    long m = linear_start_at(start.reach, size_of(s.dc_re, s.dc_im, dc_unit) + c_error);
    complex_product(s.z_re, s.z_im, start.b_re[static_cast<size_t>(m)], start.b_im[static_cast<size_t>(m)],
                    s.dc_re, s.dc_im, s.a, s.t);
    return m;
}

PointResult fine_point(const PointWork &work, const FineStart &start, FineScratch &s, const FineTrace *trace) {
    const ReferenceOrbit &orbit = *work.orbit;
    const long length = static_cast<long>(orbit.fine_re.size()) - 1;
    // Below the range of long double every size and the bound are in units
    // (FineUnits); above it those are 1 and nothing is rescaled.
    const bool scaled = work.scaled != nullptr;
    FineUnits units;
    units.E = scaled ? work.scaled->exponent : 0;
    const long double dc_size = size_of(s.dc_re, s.dc_im, units.E);
    long m = fine_started_delta(start, s, work.c_error, units.E);
    if (scaled)
        set_units(units, std::max(units.E, exponent_of(s.z_re, s.z_im, units.E)));
    long double error = fine_start_bound(start, m, size_of(s.z_re, s.z_im, units.u), work.c_error,
                                         units.u - units.E);
    const long double underflow = scaled ? FINE_UNDERFLOW : 0.0L;
    // The watch's disks are plain long doubles: not below the range.
    bool unsure = false, watched = !scaled && interior_in_use(), inside = false, lost = false;
    InteriorWatch<long double> watch;
    watch.bound = error;
    int32_t n = static_cast<int32_t>(m);
    long double w_re = 0, w_im = 0;
    while (n <= work.depth) {
        mpfr_add(s.w_re, orbit.fine_re[static_cast<size_t>(m)], s.z_re, MPFR_RNDN);
        mpfr_add(s.w_im, orbit.fine_im[static_cast<size_t>(m)], s.z_im, MPFR_RNDN);
        if (trace != nullptr && trace->step != nullptr)
            trace->step(trace->context, n, s.w_re, s.w_im, error);
        if (trace != nullptr && trace->delta != nullptr)
            trace->delta(trace->context, n, m, s.z_re, s.z_im, error, units.u);
        w_re = mpfr_get_ld(s.w_re, MPFR_RNDN);
        w_im = mpfr_get_ld(s.w_im, MPFR_RNDN);
        long double w2 = w_re * w_re + w_im * w_im;
        if (w2 >= 4.0L)
            break;
        if (may_escape(w2, error * units.unit + FINE_TEST))
            unsure = true;
        long double zr = mpfr_get_ld_in(s.z_re, units.u), zi = mpfr_get_ld_in(s.z_im, units.u);
        long double w_size = interior_size(w2), room = 0;
        watched = watched && !watch.lost;
        if (watched) {
            // W rounded to 80-bit, and the sum it came from at FINE_BITS.
            room = INTERIOR_ROOM_80 * (std::fabs(w_re) + std::fabs(w_im)) +
                   FINE_ROUNDING * (std::fabs(orbit.re[static_cast<size_t>(m)]) + std::fabs(orbit.im[static_cast<size_t>(m)]) +
                                    std::fabs(zr) + std::fabs(zi));
            if (interior_at(watch, n, Wide{w_re, 0}, Wide{w_im, 0}, w_size, room)) {
                inside = true;
                break;
            }
        }
        // The rebasing test on true values, read in the units.
        long double wu_re = scaled ? mpfr_get_ld_in(s.w_re, units.u) : w_re;
        long double wu_im = scaled ? mpfr_get_ld_in(s.w_im, units.u) : w_im;
        long double rebase = 0;
        if (m == length || wu_re * wu_re + wu_im * wu_im < zr * zr + zi * zi) {
            // Below the range the sum's rounding relative to its sizes (2
            // FINE_ROUNDING absolutely would be far above such a z), in units
            // of the larger of W and z (W is the larger where the reference
            // ended).
            long double charge = FINE_ROUNDING * 2;
            if (scaled) {
                if (!lost)
                    move_units(units, std::max(units.u, exponent_of(s.w_re, s.w_im, units.E)), error);
                charge = FINE_ROUNDING * (size_of(s.w_re, s.w_im, units.u) + size_of(s.z_re, s.z_im, units.u)) +
                         underflow;
            }
            mpfr_set(s.z_re, s.w_re, MPFR_RNDN);
            mpfr_set(s.z_im, s.w_im, MPFR_RNDN);
            zr = scaled ? mpfr_get_ld_in(s.z_re, units.u) : w_re;
            zi = scaled ? mpfr_get_ld_in(s.z_im, units.u) : w_im;
            m = 0;
            error += charge;
            rebase = room;
        }
        if (scaled && !lost) {
            long double a = std::max({std::fabs(zr), std::fabs(zi), error});
            if (a > FINE_SCALE_HIGH || (a < FINE_SCALE_LOW && units.u > units.E)) {
                follow_units(units, s.z_re, s.z_im, error);
                zr = mpfr_get_ld_in(s.z_re, units.u);
                zi = mpfr_get_ld_in(s.z_im, units.u);
            }
        }
        mpfr_srcptr Z_re = orbit.fine_re[static_cast<size_t>(m)], Z_im = orbit.fine_im[static_cast<size_t>(m)];
        long double z_size = std::fabs(zr) + std::fabs(zi);
        long double Z_size = std::fabs(orbit.re[static_cast<size_t>(m)]) + std::fabs(orbit.im[static_cast<size_t>(m)]);
        long double gained =
            FINE_ROUNDING * (4 * Z_size * z_size + 2 * z_size * z_size * units.unit + dc_size * units.dc_unit);
        // Past DOUBT below the range the count is in doubt whatever follows:
        // the bound is no longer carried (the units would follow it without end).
        if (!lost)
            error = (2 * std::sqrt(w2) + error * units.unit) * error + gained + work.c_error * units.dc_unit + underflow;
        lost = scaled && (lost || !(error * units.unit <= DOUBT));
        if (watched)
            interior_step(watch, w_size, room, rebase, gained + work.c_error);
        // re: z_re (Z_re + W_re) - z_im (Z_im + W_im) + dc_re
        mpfr_add(s.a, Z_re, s.w_re, MPFR_RNDN);
        mpfr_add(s.b, Z_im, s.w_im, MPFR_RNDN);
        mpfr_fmms(s.t, s.z_re, s.a, s.z_im, s.b, MPFR_RNDN);
        // im: 2 (z_im W_re + z_re Z_im) + dc_im
        mpfr_fmma(s.b, s.z_im, s.w_re, s.z_re, Z_im, MPFR_RNDN);
        mpfr_mul_2ui(s.b, s.b, 1, MPFR_RNDN);
        mpfr_add(s.z_im, s.b, s.dc_im, MPFR_RNDN);
        mpfr_add(s.z_re, s.t, s.dc_re, MPFR_RNDN);
        ++m;
        ++n;
    }
    if (inside)
        return PointResult{work.depth + 1, 0.0, false};
    long double dc_re = mpfr_get_ld(s.dc_re, MPFR_RNDN), dc_im = mpfr_get_ld(s.dc_im, MPFR_RNDN);
    PointResult result{n, point_escape_value(work, n, w_re, w_im, dc_re, dc_im), false};
    bool escaped = n <= work.depth;
    long double w2 = w_re * w_re + w_im * w_im;
    error *= units.unit;
    result.doubtful = lost || count_in_doubt(unsure, error, escaped, w2, error + FINE_TEST);
    return result;
}
