// The iteration is pair_point's (deep/point.cpp) in MPFR: the escape and
// rebasing tests on the 80-bit values of W and z, the error bound in long
// double, 2 Z z + z^2 in four products. The bound counts each MPFR rounding
// at 2^-(FINE_BITS - 4) of the size of its operands. Below the range of long
// double the deltas are MPFR numbers still, which have the range, and the
// bound and the sizes it is made of are kept with exponents of their own
// (Spread): none of its terms underflows, however far apart they are.
#include "deep/fine.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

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

// A size of the bound below the range of long double: m 2^e, m in [1/2, 1)
// or 0, e any long, so that its products and sums never leave the range;
// each operation rounds m once, as a long double operation would (a sum
// drops a term below 2^-100 of the other, a rounding of the bound's own,
// docs/deep_numerics.md, "Below the range of long double"). Sizes only:
// never negative.
struct Spread {
    long double m = 0;
    long e = 0;
};

Spread spread(long double x, long e = 0) {
    int k = 0;
    long double m = std::frexp(x, &k);
    return m == 0 ? Spread{} : Spread{m, e + k};
}

Spread operator*(Spread a, Spread b) { return spread(a.m * b.m, a.e + b.e); }
Spread operator*(long double a, Spread b) { return spread(a * b.m, b.e); }
Spread operator+(Spread a, Spread b) {
    if (a.m == 0 || b.m == 0)
        return a.m == 0 ? b : a;
    if (a.e < b.e)
        std::swap(a, b);
    long d = b.e - a.e;
    return d < -100 ? a : spread(a.m + std::ldexp(b.m, static_cast<int>(d)), a.e);
}
bool operator<(Spread a, Spread b) { return b.m != 0 && (a.m == 0 || a.e < b.e || (a.e == b.e && a.m < b.m)); }

long double value_of(long double x) { return x; }
long double value_of(Spread a) { return std::ldexp(a.m, static_cast<int>(std::clamp(a.e, -20000L, 20000L))); }

Spread spread_of(mpfr_srcptr x) {
    long e = 0;
    long double m = mpfr_get_ld_2exp(&e, x, MPFR_RNDN);
    return Spread{std::fabs(m), e};
}

// |x| (L2) of re + im i.
Spread modulus_of(mpfr_srcptr re, mpfr_srcptr im) {
    Spread a = spread_of(re), b = spread_of(im);
    if (a.m == 0 || b.m == 0)
        return a.m == 0 ? b : a;
    long e = std::max(a.e, b.e);
    long double x = std::ldexp(a.m, static_cast<int>(std::max(a.e - e, -200L)));
    long double y = std::ldexp(b.m, static_cast<int>(std::max(b.e - e, -200L)));
    return spread(std::sqrt(x * x + y * y), e);
}

// What the fine orbit's bound is read from, in long double above the range
// of long double (as it always was: 80-bit sizes, an absolute rebasing
// charge) and in Spread below it (sizes from the MPFR numbers, the rebasing
// charge relative to the sizes summed).
long double sizes(long double, mpfr_srcptr re, mpfr_srcptr im) { return size_of(re, im); }
Spread sizes(Spread, mpfr_srcptr re, mpfr_srcptr im) { return spread_of(re) + spread_of(im); }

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

namespace {

// The fine orbit with its bound kept in B: long double, or Spread below the
// range of long double (work.scaled; dc and c_error then in units of
// 2^work.scaled->exponent).
template <class B>
PointResult fine_orbit(const PointWork &work, const FineStart &start, FineScratch &s, const FineTrace *trace) {
    const ReferenceOrbit &orbit = *work.orbit;
    const long length = static_cast<long>(orbit.fine_re.size()) - 1;
    constexpr bool spread_bound = std::is_same_v<B, Spread>;
    const long E = work.scaled != nullptr ? work.scaled->exponent : 0;
    const B dc_size = sizes(B{}, s.dc_re, s.dc_im);
    long m = fine_started_delta(start, s, work.c_error, E);
    B error{}, c_error{};
    if constexpr (spread_bound) {
        // The start's bound made in z's units, and c's error from dc's.
        long u = std::max(E, exponent_of(s.z_re, s.z_im, E));
        error = spread(fine_start_bound(start, m, size_of(s.z_re, s.z_im, u), work.c_error, u - E), u);
        c_error = spread(work.c_error, E);
    } else {
        error = fine_start_bound(start, m, size_of(s.z_re, s.z_im), work.c_error);
        c_error = work.c_error;
    }
    // The watch's disks are plain long doubles: not below the range.
    bool unsure = false, watched = !spread_bound && interior_in_use(), inside = false, lost = false;
    InteriorWatch<long double> watch;
    watch.bound = value_of(error);
    int32_t n = static_cast<int32_t>(m);
    long double w_re = 0, w_im = 0;
    while (n <= work.depth) {
        mpfr_add(s.w_re, orbit.fine_re[static_cast<size_t>(m)], s.z_re, MPFR_RNDN);
        mpfr_add(s.w_im, orbit.fine_im[static_cast<size_t>(m)], s.z_im, MPFR_RNDN);
        if (trace != nullptr && trace->step != nullptr)
            trace->step(trace->context, n, s.w_re, s.w_im, value_of(error));
        if (trace != nullptr && trace->delta != nullptr) {
            if constexpr (spread_bound)
                trace->delta(trace->context, n, m, s.z_re, s.z_im, error.m, error.e);
            else
                trace->delta(trace->context, n, m, s.z_re, s.z_im, error, 0);
        }
        w_re = mpfr_get_ld(s.w_re, MPFR_RNDN);
        w_im = mpfr_get_ld(s.w_im, MPFR_RNDN);
        long double w2 = w_re * w_re + w_im * w_im;
        if (w2 >= 4.0L)
            break;
        if (may_escape(w2, value_of(error) + FINE_TEST))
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
        bool rebased = false;
        if constexpr (spread_bound)
            rebased = m == length || modulus_of(s.w_re, s.w_im) < modulus_of(s.z_re, s.z_im);
        else
            rebased = m == length || w2 < zr * zr + zi * zi;
        if (rebased) {
            // The sum's rounding relative to its sizes: below the range in
            // the bound's own exponents, above it as rebase_charge (2
            // FINE_ROUNDING absolutely would be far above such deltas, or
            // beside a deep minibrot's return).
            if constexpr (spread_bound)
                error = error + FINE_ROUNDING * (sizes(B{}, s.w_re, s.w_im) + sizes(B{}, s.z_re, s.z_im));
            else
                error += rebase_charge(FINE_ROUNDING, (std::fabs(w_re) + std::fabs(w_im)) +
                                                          (std::fabs(orbit.re[static_cast<size_t>(m)]) +
                                                           std::fabs(orbit.im[static_cast<size_t>(m)])));
            mpfr_set(s.z_re, s.w_re, MPFR_RNDN);
            mpfr_set(s.z_im, s.w_im, MPFR_RNDN);
            zr = w_re;
            zi = w_im;
            m = 0;
            rebase = room;
        }
        mpfr_srcptr Z_re = orbit.fine_re[static_cast<size_t>(m)], Z_im = orbit.fine_im[static_cast<size_t>(m)];
        B z_size{}, Z_size{}, w_abs{};
        if constexpr (spread_bound) {
            z_size = sizes(B{}, s.z_re, s.z_im);
            Z_size = sizes(B{}, Z_re, Z_im);
            w_abs = modulus_of(s.w_re, s.w_im);
        } else {
            z_size = std::fabs(zr) + std::fabs(zi);
            Z_size = std::fabs(orbit.re[static_cast<size_t>(m)]) + std::fabs(orbit.im[static_cast<size_t>(m)]);
            w_abs = std::sqrt(w2);
        }
        B gained = FINE_ROUNDING * (4 * Z_size * z_size + 2 * z_size * z_size + dc_size);
        // Past DOUBT below the range the count is in doubt whatever follows:
        // the bound is no longer carried (it would grow without end).
        if (!lost)
            error = (2 * w_abs + error) * error + gained + c_error;
        if constexpr (spread_bound)
            lost = lost || spread(DOUBT) < error;
        if (watched)
            interior_step(watch, w_size, room, rebase, value_of(gained) + work.c_error);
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
    long double w2 = w_re * w_re + w_im * w_im, bound = value_of(error);
    result.doubtful = lost || count_in_doubt(unsure, bound, escaped, w2, bound + FINE_TEST);
    return result;
}

}  // namespace

PointResult fine_point(const PointWork &work, const FineStart &start, FineScratch &s, const FineTrace *trace) {
    return work.scaled != nullptr ? fine_orbit<Spread>(work, start, s, trace)
                                  : fine_orbit<long double>(work, start, s, trace);
}
