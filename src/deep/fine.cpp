// The iteration is pair_point's (deep/point.cpp) in MPFR: the escape and
// rebasing tests on the 80-bit values of W and z, the error bound in long
// double, 2 Z z + z^2 in four products. The bound counts each MPFR rounding
// at 2^-(FINE_BITS - 4) of the size of its operands.
#include "deep/fine.h"

#include <cmath>

#include "deep/doubt.h"
#include "deep/interior.h"
#include "deep/mpfr_value.h"
#include "deep/wide_start.h"

namespace {

// docs/deep_numerics.md, "The fine pass" and "The linear starts".
constexpr long double FINE_ROUNDING = 0x1p-316L;
constexpr long double FINE_TOLERANCE = 0x1p-328L;
// An escape test on the 80-bit values within this of 4 could go either way.
constexpr long double FINE_TEST = 0x1p-60L;

long double size_of(mpfr_srcptr re, mpfr_srcptr im) {
    return std::fabs(mpfr_get_ld(re, MPFR_RNDN)) + std::fabs(mpfr_get_ld(im, MPFR_RNDN));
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
    static long double b_size(const FineStart &start, size_t k) {
        return std::hypot(mpfr_get_ld(start.b_re[k], MPFR_RNDN), mpfr_get_ld(start.b_im[k], MPFR_RNDN));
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

void build_fine_start(const ReferenceOrbit &orbit, long double dc_min, FineStart &start) {
    FineArith arith;
    build_linear_start(orbit, dc_min, arith, start);
}

long double fine_start_bound(const FineStart &start, long m, long double z_size, long double c_error) {
    long double b_size = size_of(start.b_re[static_cast<size_t>(m)], start.b_im[static_cast<size_t>(m)]);
    return start_error<long double>(m, FINE_TOLERANCE + 4 * FINE_ROUNDING, FINE_ROUNDING, z_size, b_size, c_error);
}

long fine_started_delta(const FineStart &start, FineScratch &s) {
    long m = linear_start_at(start.reach, size_of(s.dc_re, s.dc_im));
    complex_product(s.z_re, s.z_im, start.b_re[static_cast<size_t>(m)], start.b_im[static_cast<size_t>(m)],
                    s.dc_re, s.dc_im, s.a, s.t);
    return m;
}

PointResult fine_point(const PointWork &work, const FineStart &start, FineScratch &s, const FineTrace *trace) {
    const ReferenceOrbit &orbit = *work.orbit;
    const long length = static_cast<long>(orbit.fine_re.size()) - 1;
    const long double dc_size = size_of(s.dc_re, s.dc_im);
    long m = fine_started_delta(start, s);
    long double error = fine_start_bound(start, m, size_of(s.z_re, s.z_im), work.c_error);
    bool unsure = false, watched = interior_in_use(), inside = false;
    InteriorWatch<long double> watch;
    watch.bound = error;
    int32_t n = static_cast<int32_t>(m);
    long double w_re = 0, w_im = 0;
    while (n <= work.depth) {
        mpfr_add(s.w_re, orbit.fine_re[static_cast<size_t>(m)], s.z_re, MPFR_RNDN);
        mpfr_add(s.w_im, orbit.fine_im[static_cast<size_t>(m)], s.z_im, MPFR_RNDN);
        if (trace != nullptr)
            trace->step(trace->context, n, s.w_re, s.w_im, error);
        w_re = mpfr_get_ld(s.w_re, MPFR_RNDN);
        w_im = mpfr_get_ld(s.w_im, MPFR_RNDN);
        long double w2 = w_re * w_re + w_im * w_im;
        if (w2 >= 4.0L)
            break;
        if (may_escape(w2, error + FINE_TEST))
            unsure = true;
        long double zr = mpfr_get_ld(s.z_re, MPFR_RNDN), zi = mpfr_get_ld(s.z_im, MPFR_RNDN);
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
        long double rebase = 0;
        if (m == length || w2 < zr * zr + zi * zi) {
            mpfr_set(s.z_re, s.w_re, MPFR_RNDN);
            mpfr_set(s.z_im, s.w_im, MPFR_RNDN);
            zr = w_re;
            zi = w_im;
            error += rebase_charge(FINE_ROUNDING, (std::fabs(w_re) + std::fabs(w_im)) +
                                                      (std::fabs(orbit.re[static_cast<size_t>(m)]) +
                                                       std::fabs(orbit.im[static_cast<size_t>(m)])));
            m = 0;
            rebase = room;
        }
        mpfr_srcptr Z_re = orbit.fine_re[static_cast<size_t>(m)], Z_im = orbit.fine_im[static_cast<size_t>(m)];
        long double z_size = std::fabs(zr) + std::fabs(zi);
        long double Z_size = std::fabs(orbit.re[static_cast<size_t>(m)]) + std::fabs(orbit.im[static_cast<size_t>(m)]);
        long double gained = FINE_ROUNDING * (4 * Z_size * z_size + 2 * z_size * z_size + dc_size);
        error = (2 * std::sqrt(w2) + error) * error + gained + work.c_error;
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
    result.doubtful = count_in_doubt(unsure, error, escaped, w2, error + FINE_TEST);
    return result;
}
