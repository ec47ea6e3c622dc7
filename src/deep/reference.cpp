// Three squarings a step: re^2, im^2 and (re + im)^2, whose difference is
// 2 re im. The escape test is made on the 80-bit values kept, the values
// every point is tested against.
#include "deep/reference.h"

#include <algorithm>
#include <cmath>

#include "deep/interior.h"
#include "deep/mpfr_value.h"
#include "deep/point.h"

namespace {

enum { PROGRESS_EVERY = 4096 };

// Z from 0, at the precision of C.
struct Work {
    explicit Work(mpfr_prec_t precision)
        : re(precision), im(precision), re2(precision), im2(precision), sum(precision), rest(precision), hi(64) {
        mpfr_set_zero(re, 1);
        mpfr_set_zero(im, 1);
    }
    Mpfr re, im, re2, im2, sum, rest;
    Mpfr hi;  // 64 bits: an 80-bit value exactly
};

}  // namespace

// x - hi is exact at x's precision.
Wide wide_of_mpfr(mpfr_srcptr x, mpfr_ptr hi64, mpfr_ptr rest) {
    long double hi = mpfr_get_ld(x, MPFR_RNDN);
    mpfr_set_ld(hi64, hi, MPFR_RNDN);
    mpfr_sub(rest, x, hi64, MPFR_RNDN);
    return Wide{hi, mpfr_get_ld(rest, MPFR_RNDN)};
}

namespace {

// x as a double no smaller than it.
double bound_of(long double x) {
    double d = static_cast<double>(x);
    return static_cast<long double>(d) < x ? std::nextafter(d, HUGE_VAL) : d;
}

// Z := Z^2 + C.
void step(Work &w, mpfr_srcptr c_re, mpfr_srcptr c_im) {
    mpfr_sqr(w.re2, w.re, MPFR_RNDN);
    mpfr_sqr(w.im2, w.im, MPFR_RNDN);
    mpfr_add(w.sum, w.re, w.im, MPFR_RNDN);
    mpfr_sqr(w.sum, w.sum, MPFR_RNDN);
    mpfr_sub(w.sum, w.sum, w.re2, MPFR_RNDN);
    mpfr_sub(w.im, w.sum, w.im2, MPFR_RNDN);
    mpfr_add(w.im, w.im, c_im, MPFR_RNDN);
    mpfr_sub(w.re, w.re2, w.im2, MPFR_RNDN);
    mpfr_add(w.re, w.re, c_re, MPFR_RNDN);
}

}  // namespace

bool compute_reference(mpfr_srcptr c_re, mpfr_srcptr c_im, int32_t limit, ReferenceOrbit &orbit,
                       const ReferenceTick *tick, bool wide, mpfr_prec_t fine_bits) {
    mpfr_prec_t precision = mpfr_get_prec(c_re) > mpfr_get_prec(c_im) ? mpfr_get_prec(c_re)
                                                                        : mpfr_get_prec(c_im);
    Work w(precision);
    orbit.re.assign(1, 0.0L);
    orbit.im.assign(1, 0.0L);
    orbit.size.assign(1, 0.0);
    orbit.re.reserve(static_cast<size_t>(limit) + 1);
    orbit.im.reserve(static_cast<size_t>(limit) + 1);
    orbit.re_lo.assign(wide ? 1 : 0, 0.0L);
    orbit.im_lo.assign(wide ? 1 : 0, 0.0L);
    if (wide) {
        orbit.re_lo.reserve(static_cast<size_t>(limit) + 1);
        orbit.im_lo.reserve(static_cast<size_t>(limit) + 1);
    }
    if (fine_bits > 0) {
        orbit.fine_re.reset(fine_bits, static_cast<size_t>(limit) + 1);
        orbit.fine_im.reset(fine_bits, static_cast<size_t>(limit) + 1);
        orbit.fine_re.push(w.re);
        orbit.fine_im.push(w.im);
    }
    long n = 0;
    bool going = true;
    while (going && n < limit) {
        step(w, c_re, c_im);
        ++n;
        if (fine_bits > 0) {
            orbit.fine_re.push(w.re);
            orbit.fine_im.push(w.im);
        }
        Wide re{mpfr_get_ld(w.re, MPFR_RNDN), 0.0L}, im{mpfr_get_ld(w.im, MPFR_RNDN), 0.0L};
        if (wide) {
            re = wide_of_mpfr(w.re, w.hi, w.rest);
            im = wide_of_mpfr(w.im, w.hi, w.rest);
            orbit.re_lo.push_back(re.lo);
            orbit.im_lo.push_back(im.lo);
        }
        orbit.re.push_back(re.hi);
        orbit.im.push_back(im.hi);
        orbit.size.push_back(bound_of(std::fabs(re.hi) + std::fabs(im.hi)));
        if (re.hi * re.hi + im.hi * im.hi >= 4.0L)
            break;
        if (tick != nullptr && n % PROGRESS_EVERY == 0)
            going = tick->call(tick->context, n, limit);
    }
    orbit.length = n;
    return going;
}

int32_t own_count(mpfr_srcptr c_re, mpfr_srcptr c_im, int32_t depth, long double &z_re, long double &z_im) {
    long bits = std::max(mpfr_get_prec(c_re), mpfr_get_prec(c_im));
    Work w(bits);
    // Watched for an attracting cycle (deep/interior.h): each step is off
    // by the charge of a reference step and of c rounded at these bits, the
    // 80-bit W the watch reads by its own rounding.
    InteriorWatch<long double> watch;
    watch.lost = !interior_in_use();
    long double c_size = std::fabs(mpfr_get_ld(c_re, MPFR_RNDN)) + std::fabs(mpfr_get_ld(c_im, MPFR_RNDN));
    long double charge = c_error_for(bits, bits, c_size);
    z_re = z_im = 0;
    int32_t n = 0;
    while (n <= depth && z_re * z_re + z_im * z_im < 4.0L) {
        if (!watch.lost) {
            long double w_size = interior_size(z_re * z_re + z_im * z_im);
            long double room = INTERIOR_ROOM_80 * (std::fabs(z_re) + std::fabs(z_im));
            if (interior_at(watch, n, Wide{z_re, 0}, Wide{z_im, 0}, w_size, room))
                return depth + 1;
            interior_step(watch, w_size, room, 0.0L, charge);
        }
        step(w, c_re, c_im);
        ++n;
        z_re = mpfr_get_ld(w.re, MPFR_RNDN);
        z_im = mpfr_get_ld(w.im, MPFR_RNDN);
    }
    return n;
}

void narrow_orbit(ReferenceOrbit &orbit) {
    orbit.narrow_re.resize(orbit.re.size());
    orbit.narrow_im.resize(orbit.im.size());
    for (size_t k = 0; k < orbit.re.size(); ++k) {
        orbit.narrow_re[k] = narrow_of(Wide{orbit.re[k], orbit.re_lo[k]});
        orbit.narrow_im[k] = narrow_of(Wide{orbit.im[k], orbit.im_lo[k]});
    }
}
