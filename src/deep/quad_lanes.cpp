// The four-double orbits: a lane's orbit begins (its delta and its linear
// start at fine bits, made four doubles at a scale of its own) and ends (its
// verdict) here, one at a time; the turns are the kernel's
// (deep/quad_lanes_kernel.inc), included three times: eight lanes of
// AVX-512, four of AVX2 with FMA, one of plain doubles. Only the vector
// kernels' functions are compiled for those instructions (the target
// attribute), and only called after the processor was asked
// (narrow_lanes_width). The global -ffp-contract=off keeps every product and
// sum its own rounding; the fused multiply-subtract of the two-products is
// asked for by name (std::fma in the one-lane kernel), correctly rounded in
// every width.
#include "deep/quad_lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "deep/doubt.h"
#include "deep/mpfr_value.h"
#include "deep/narrow_lanes.h"
#include "deep/scaled_point.h"

// GCC 12's AVX-512 intrinsics start some results from _mm512_undefined,
// which its own -Wmaybe-uninitialized and -Wuninitialized then report where
// they are inlined (clang has no such warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace {

struct Quad {
    double x[4];
};

// One orbit between the lanes' turns: what a lane begins with and ends
// with.
struct QuadOrbit {
    Quad s_re, s_im;    // z 2^k
    Quad dcm_re, dcm_im;  // dc 2^-dc_e
    Quad w_re, w_im;    // the last W, unscaled
    double charge_m;    // (|dc| + c's error / QUAD_ROUNDING) 2^-dc_e
    double error;       // the bound, scaled
    double down;        // at least 2^-k
    int64_t k, k_max, dc_e;
    bool unsure;
    long m;
    int32_t n;
    long double dc_re_80, dc_im_80;
};

// x 2^scale as four doubles; a is scratch of x's precision.
Quad quad_of(mpfr_srcptr x, long scale, mpfr_ptr a) {
    Quad q{};
    mpfr_mul_2si(a, x, scale, MPFR_RNDN);
    for (double &part : q.x) {
        part = mpfr_get_d(a, MPFR_RNDN);
        mpfr_sub_d(a, a, part, MPFR_RNDN);
    }
    return q;
}

// The binary exponent of the larger part of a complex number (0 for 0).
long exponent_of(mpfr_srcptr re, mpfr_srcptr im) {
    long e = mpfr_zero_p(re) ? 0 : mpfr_get_exp(re);
    if (!mpfr_zero_p(im))
        e = mpfr_zero_p(re) ? mpfr_get_exp(im) : std::max(e, static_cast<long>(mpfr_get_exp(im)));
    return e;
}

// Below the range of long double (work.scaled) dc's size, c's error and the
// start's reach are in units of 2^E, E the spacing's exponent, and the
// start's bound is made in the orbit's own units, 2^-k, from the first:
// nothing of it is a plain long double (docs/deep_numerics.md, "Below the
// range of long double"). Above it E = 0, and every value is the same.
QuadOrbit quad_begin(const QuadWork &q, mpfr_srcptr dc_re, mpfr_srcptr dc_im, FineScratch &t) {
    const PointWork &work = *q.work;
    const long E = work.scaled != nullptr ? work.scaled->exponent : 0;
    QuadOrbit o{};
    o.dc_re_80 = mpfr_get_ld(dc_re, MPFR_RNDN);
    o.dc_im_80 = mpfr_get_ld(dc_im, MPFR_RNDN);
    long double dc_size = std::fabs(mpfr_get_ld_in(dc_re, E)) + std::fabs(mpfr_get_ld_in(dc_im, E));
    o.dc_e = exponent_of(dc_re, dc_im);
    o.k_max = -o.dc_e;
    o.dcm_re = quad_of(dc_re, -o.dc_e, t.a);
    o.dcm_im = quad_of(dc_im, -o.dc_e, t.a);
    // dc's size with c's error folded in, as the pairs fold it.
    o.charge_m = static_cast<double>(std::ldexp(dc_size + work.c_error / static_cast<long double>(QUAD_ROUNDING),
                                                static_cast<int>(E - o.dc_e)));
    mpfr_set(t.dc_re, dc_re, MPFR_RNDN);
    mpfr_set(t.dc_im, dc_im, MPFR_RNDN);
    o.m = fine_started_delta(*q.start, t, work.c_error, E);
    o.k = o.k_max;
    if (o.m > 0 && !(mpfr_zero_p(t.z_re) && mpfr_zero_p(t.z_im))) {
        o.k = std::min(o.k_max, static_cast<int64_t>(-exponent_of(t.z_re, t.z_im)));
        o.s_re = quad_of(t.z_re, o.k, t.a);
        o.s_im = quad_of(t.z_im, o.k, t.a);
        long double z_size = std::fabs(mpfr_get_ld_in(t.z_re, -o.k)) + std::fabs(mpfr_get_ld_in(t.z_im, -o.k));
        // The fine start's bound and the rounding of its delta to four
        // doubles, in units of 2^-k.
        long double error =
            fine_start_bound(*q.start, o.m, z_size, work.c_error, -o.k - E) + QUAD_ROUNDING * z_size;
        o.error = static_cast<double>(error);
    }
    o.n = static_cast<int32_t>(o.m);
    return o;
}

PointResult quad_end(const QuadWork &q, const QuadOrbit &o) {
    const PointWork &work = *q.work;
    long double w_re = static_cast<long double>(o.w_re.x[0]) + static_cast<long double>(o.w_re.x[1]);
    long double w_im = static_cast<long double>(o.w_im.x[0]) + static_cast<long double>(o.w_im.x[1]);
    PointResult result{o.n, point_escape_value(work, o.n, w_re, w_im, o.dc_re_80, o.dc_im_80), false};
    bool escaped = o.n <= work.depth;
    double w2 = o.w_re.x[0] * o.w_re.x[0] + o.w_im.x[0] * o.w_im.x[0];
    double error = o.error * o.down;
    result.doubtful = count_in_doubt(o.unsure, error, escaped, w2, error + QUAD_TEST);
    return result;
}

using Mask = unsigned;

#define LANES_KERNEL "deep/quad_lanes_kernel.inc"
#include "deep/lanes_widths.inc"
#undef LANES_KERNEL

// One lane of plain doubles: the same kernel one orbit at a time.
namespace one {

#define LANES

enum { WIDTH = 1 };
using V = double;
using I = int64_t;

inline Mask bit(bool b) { return b ? 1u : 0u; }
inline V v_add(V a, V b) { return a + b; }
inline V v_sub(V a, V b) { return a - b; }
inline V v_mul(V a, V b) { return a * b; }
inline V v_fms(V a, V b, V c) { return std::fma(a, b, -c); }
inline V v_sqrt(V a) { return std::sqrt(a); }
inline V v_abs(V a) { return std::fabs(a); }
inline V v_xor(V a, V b) {
    uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    x ^= y;
    std::memcpy(&a, &x, sizeof a);
    return a;
}
inline V v_max(V a, V b) { return a > b ? a : b; }
inline V v_min(V a, V b) { return a < b ? a : b; }
inline V v_set1(double x) { return x; }
inline V v_zero() { return 0.0; }
inline void v_store(double *to, V a) { *to = a; }
inline V v_blend(Mask k, V a, V b) { return (k & 1u) ? b : a; }
inline Mask v_ge(V a, V b) { return bit(a >= b); }
inline Mask v_lt(V a, V b) { return bit(a < b); }
inline V v_gather(const double *base, I at, Mask live) { return (live & 1u) ? base[at] : 0.0; }
inline V v_pow2(I a) { return std::ldexp(1.0, static_cast<int>(a)); }
inline I v_exponent(V x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return static_cast<I>((bits >> 52) & 0x7ff) - 1022;
}
inline I i_set1(int64_t x) { return x; }
inline I i_zero() { return 0; }
inline I i_add(I a, I b) { return a + b; }
inline I i_sub(I a, I b) { return a - b; }
inline I i_twice(I a) { return 2 * a; }
inline void i_store(int64_t *to, I a) { *to = a; }
inline I i_blend(Mask k, I a, I b) { return (k & 1u) ? b : a; }
inline Mask i_greater(I a, I b) { return bit(a > b); }
inline Mask i_equal(I a, I b) { return bit(a == b); }

#include "deep/quad_lanes_kernel.inc"

#undef LANES

}  // namespace one

}  // namespace

void quad_reference(const ReferenceOrbit &orbit, QuadReference &quad) {
    size_t length = orbit.fine_re.size();
    Mpfr a(orbit.fine_re.bits());
    quad.parts.resize(8 * length);
    for (size_t m = 0; m < length; ++m) {
        Quad re = quad_of(orbit.fine_re[m], 0, a), im = quad_of(orbit.fine_im[m], 0, a);
        std::copy(re.x, re.x + 4, &quad.parts[8 * m]);
        std::copy(im.x, im.x + 4, &quad.parts[8 * m + 4]);
    }
    quad.length = static_cast<long>(length) - 1;
}

int quad_lanes_width() {
    int lanes = narrow_lanes_width();
    return lanes > 0 ? lanes : 1;
}

void quad_points(const QuadWork &work, const MpfrArray &dc_re, const MpfrArray &dc_im, size_t count,
                 PointResult *results) {
    FineScratch scratch;
    int lanes = quad_lanes_width();
    if (lanes == 8) {
        avx512::Job job{&work, &dc_re, &dc_im, count, 0, results, &scratch, nullptr};
        avx512::run(job);
    } else if (lanes == 4) {
        avx2::Job job{&work, &dc_re, &dc_im, count, 0, results, &scratch, nullptr};
        avx2::run(job);
    } else {
        one::Job job{&work, &dc_re, &dc_im, count, 0, results, &scratch, nullptr};
        one::run(job);
    }
}

PointResult traced_quad_point(const QuadWork &work, mpfr_srcptr dc_re, mpfr_srcptr dc_im, const QuadTrace &trace) {
    MpfrArray re, im;
    re.reset(FINE_BITS, 1);
    im.reset(FINE_BITS, 1);
    re.push(dc_re);
    im.push(dc_im);
    FineScratch scratch;
    PointResult result{};
    one::Job job{&work, &re, &im, 1, 0, &result, &scratch, &trace};
    one::run(job);
    return result;
}
