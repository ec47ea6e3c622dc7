// Three squarings a step: re^2, im^2 and (re + im)^2, whose difference is
// 2 re im. The escape test is made on the 80-bit values kept, the values
// every point is tested against.
#include "deep/reference.h"

#include <algorithm>
#include <climits>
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
// Z(n) as significands of one power of two where both parts are below
// 2^TINY_Z_EXPONENT.
void keep_if_tiny(Work &w, long n, ReferenceOrbit &orbit) {
    long e = LONG_MIN;
    for (mpfr_srcptr v : {static_cast<mpfr_srcptr>(w.re), static_cast<mpfr_srcptr>(w.im)})
        if (!mpfr_zero_p(v))
            e = std::max(e, static_cast<long>(mpfr_get_exp(v)));
    if (e == LONG_MIN || e >= TINY_Z_EXPONENT)
        return;
    mpfr_mul_2si(w.rest, w.re, -e, MPFR_RNDN);
    long double re = mpfr_get_ld(w.rest, MPFR_RNDN);
    mpfr_mul_2si(w.rest, w.im, -e, MPFR_RNDN);
    orbit.tiny.push_back(ReferenceOrbit::Tiny{n, re, mpfr_get_ld(w.rest, MPFR_RNDN), e});
}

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

// A point's own orbit watched for an attracting cycle (deep/interior.h):
// each step is off by the charge of a reference step and of c rounded at
// the orbit's bits (c_error_for), the 80-bit W the watch reads by its own
// rounding.
class OwnWatch {
public:
    OwnWatch(mpfr_srcptr c_re, mpfr_srcptr c_im, bool wanted) {
        watch_.lost = !wanted || !interior_in_use();
        long bits = std::max(mpfr_get_prec(c_re), mpfr_get_prec(c_im));
        long double c_size = std::fabs(mpfr_get_ld(c_re, MPFR_RNDN)) + std::fabs(mpfr_get_ld(c_im, MPFR_RNDN));
        charge_ = c_error_for(bits, bits, c_size);
    }
    // At step n's W (before the step): proven never to escape.
    bool proves(long n, long double w_re, long double w_im) {
        if (watch_.lost)
            return false;
        long double w_size = interior_size(w_re * w_re + w_im * w_im);
        long double room = INTERIOR_ROOM_80 * (std::fabs(w_re) + std::fabs(w_im));
        if (interior_at(watch_, n, Wide{w_re, 0}, Wide{w_im, 0}, w_size, room))
            return true;
        interior_step(watch_, w_size, room, 0.0L, charge_);
        return false;
    }

private:
    InteriorWatch<long double> watch_;
    long double charge_ = 0;
};

}  // namespace

bool compute_reference(mpfr_srcptr c_re, mpfr_srcptr c_im, int32_t limit, ReferenceOrbit &orbit,
                       const ReferenceTick *tick, bool wide, mpfr_prec_t fine_bits, bool *inside) {
    mpfr_prec_t precision = mpfr_get_prec(c_re) > mpfr_get_prec(c_im) ? mpfr_get_prec(c_re)
                                                                        : mpfr_get_prec(c_im);
    Work w(precision);
    orbit.re.assign(1, 0.0L);
    orbit.im.assign(1, 0.0L);
    orbit.size.assign(1, 0.0);
    orbit.tiny.clear();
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
    OwnWatch watch(c_re, c_im, inside != nullptr);
    long n = 0;
    bool going = true;
    while (going && n < limit) {
        if (watch.proves(n, orbit.re.back(), orbit.im.back())) {
            *inside = true;
            break;
        }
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
        keep_if_tiny(w, n, orbit);
        if (re.hi * re.hi + im.hi * im.hi >= 4.0L)
            break;
        if (tick != nullptr && n % PROGRESS_EVERY == 0)
            going = tick->call(tick->context, n, limit);
    }
    orbit.length = n;
    return going;
}

int32_t own_count(mpfr_srcptr c_re, mpfr_srcptr c_im, int32_t depth, long double &z_re, long double &z_im) {
    Work w(std::max(mpfr_get_prec(c_re), mpfr_get_prec(c_im)));
    OwnWatch watch(c_re, c_im, true);
    z_re = z_im = 0;
    int32_t n = 0;
    while (n <= depth && z_re * z_re + z_im * z_im < 4.0L) {
        if (watch.proves(n, z_re, z_im))
            return depth + 1;
        step(w, c_re, c_im);
        ++n;
        z_re = mpfr_get_ld(w.re, MPFR_RNDN);
        z_im = mpfr_get_ld(w.im, MPFR_RNDN);
    }
    return n;
}

void narrow_orbit(ReferenceOrbit &orbit) {
    orbit.narrow.resize(orbit.re.size());
    for (size_t k = 0; k < orbit.re.size(); ++k)
        orbit.narrow[k] = {narrow_of(Wide{orbit.re[k], orbit.re_lo[k]}), narrow_of(Wide{orbit.im[k], orbit.im_lo[k]})};
}
