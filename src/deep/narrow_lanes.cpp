// The lanes: a State holds eight narrow orbits, one a lane, as vectors of
// their values; a lane whose orbit ends hands it to narrow_end and takes
// the next point (narrow_begin) at the end of the turn, so the lanes stay
// full while points are left. The kernel's functions alone are compiled
// for AVX-512 (the target attribute), so nothing else in the program uses
// those instructions, and they are only called after the processor was
// asked. The global -ffp-contract=off keeps every product and sum its own
// rounding, as the scalar code's are: each lane's arithmetic is
// pair_step's (deep/point.cpp), operation for operation.
#include "deep/narrow_lanes.h"

#include <immintrin.h>

// GCC 12's AVX-512 intrinsics start some results from _mm512_undefined,
// which its own -Wmaybe-uninitialized then reports where they are inlined
// (clang has no such warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool processor_has_lanes() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
}

#define LANES __attribute__((target("avx512f,avx512dq")))

enum { WIDTH = 8 };

using V = __m512d;
using I = __m512i;

struct P {
    V hi, lo;
};

// The error-free operations and the pair arithmetic of deep/wide.h, a lane
// each.
LANES inline P two_sum(V a, V b) {
    V s = _mm512_add_pd(a, b);
    V bb = _mm512_sub_pd(s, a);
    return P{s, _mm512_add_pd(_mm512_sub_pd(a, _mm512_sub_pd(s, bb)), _mm512_sub_pd(b, bb))};
}

LANES inline P quick_two_sum(V a, V b) {
    V s = _mm512_add_pd(a, b);
    return P{s, _mm512_sub_pd(b, _mm512_sub_pd(s, a))};
}

LANES inline P split(V a) {
    V t = _mm512_mul_pd(_mm512_set1_pd(134217729.0), a);  // 2^27 + 1
    V hi = _mm512_sub_pd(t, _mm512_sub_pd(t, a));
    return P{hi, _mm512_sub_pd(a, hi)};
}

struct F {
    P value, halves;
};

LANES inline F factor(P a) { return F{a, split(a.hi)}; }

LANES inline P add(P a, P b) {
    P s = two_sum(a.hi, b.hi);
    return quick_two_sum(s.hi, _mm512_add_pd(_mm512_add_pd(s.lo, a.lo), b.lo));
}

LANES inline P neg(P a) {
    V sign = _mm512_set1_pd(-0.0);
    return P{_mm512_xor_pd(a.hi, sign), _mm512_xor_pd(a.lo, sign)};
}

LANES inline P sub(P a, P b) { return add(a, neg(b)); }

LANES inline P mul(const F &a, const F &b) {
    V p = _mm512_mul_pd(a.value.hi, b.value.hi);
    V e = _mm512_sub_pd(_mm512_mul_pd(a.halves.hi, b.halves.hi), p);
    e = _mm512_add_pd(e, _mm512_mul_pd(a.halves.hi, b.halves.lo));
    e = _mm512_add_pd(e, _mm512_mul_pd(a.halves.lo, b.halves.hi));
    e = _mm512_add_pd(e, _mm512_mul_pd(a.halves.lo, b.halves.lo));
    V cross = _mm512_add_pd(_mm512_mul_pd(a.value.hi, b.value.lo), _mm512_mul_pd(a.value.lo, b.value.hi));
    return quick_two_sum(p, _mm512_add_pd(e, cross));
}

LANES inline P twice(P a) {
    V two = _mm512_set1_pd(2.0);
    return P{_mm512_mul_pd(a.hi, two), _mm512_mul_pd(a.lo, two)};
}

LANES inline P blend(__mmask8 k, P a, P b) {  // b where k, else a
    return P{_mm512_mask_blend_pd(k, a.hi, b.hi), _mm512_mask_blend_pd(k, a.lo, b.lo)};
}

LANES inline V size_of(V re, V im) {
    return _mm512_add_pd(_mm512_abs_pd(re), _mm512_abs_pd(im));
}

LANES inline V norm(P re, P im) {
    return _mm512_add_pd(_mm512_mul_pd(re.hi, re.hi), _mm512_mul_pd(im.hi, im.hi));
}

// Eight orbits, a lane each; a lane not in `live` holds nothing.
struct State {
    P dc_re, dc_im, z_re, z_im, w_re, w_im;
    V dc_size, error;
    I m, n;
    __mmask8 unsure = 0, live = 0;
    long double dc_re_80[WIDTH], dc_im_80[WIDTH];
    size_t point[WIDTH];
};

// A lane's value of a vector, and a vector with one lane set.
LANES inline double lane_of(V v, int lane) {
    alignas(64) double a[WIDTH];
    _mm512_store_pd(a, v);
    return a[lane];
}

LANES inline V with_lane(V v, int lane, double x) {
    return _mm512_mask_mov_pd(v, static_cast<__mmask8>(1u << lane), _mm512_set1_pd(x));
}

LANES inline int64_t lane_of(I v, int lane) {
    alignas(64) int64_t a[WIDTH];
    _mm512_store_si512(a, v);
    return a[lane];
}

LANES inline I with_lane(I v, int lane, int64_t x) {
    return _mm512_mask_mov_epi64(v, static_cast<__mmask8>(1u << lane), _mm512_set1_epi64(x));
}

LANES inline Narrow lane_of(P p, int lane) { return Narrow{lane_of(p.hi, lane), lane_of(p.lo, lane)}; }

LANES inline P with_lane(P p, int lane, Narrow x) {
    return P{with_lane(p.hi, lane, x.hi), with_lane(p.lo, lane, x.lo)};
}

LANES NarrowOrbit orbit_of(const State &s, int lane, bool in_range) {
    NarrowOrbit o{};
    o.dc_re = lane_of(s.dc_re, lane);
    o.dc_im = lane_of(s.dc_im, lane);
    o.z_re = lane_of(s.z_re, lane);
    o.z_im = lane_of(s.z_im, lane);
    o.w_re = lane_of(s.w_re, lane);
    o.w_im = lane_of(s.w_im, lane);
    o.dc_re_80 = s.dc_re_80[lane];
    o.dc_im_80 = s.dc_im_80[lane];
    o.dc_size = lane_of(s.dc_size, lane);
    o.error = lane_of(s.error, lane);
    o.unsure = (s.unsure >> lane) & 1u;
    o.in_range = in_range;
    o.m = static_cast<long>(lane_of(s.m, lane));
    o.n = static_cast<int32_t>(lane_of(s.n, lane));
    return o;
}

LANES void set_lane(State &s, int lane, const NarrowOrbit &o, size_t point) {
    s.dc_re = with_lane(s.dc_re, lane, o.dc_re);
    s.dc_im = with_lane(s.dc_im, lane, o.dc_im);
    s.z_re = with_lane(s.z_re, lane, o.z_re);
    s.z_im = with_lane(s.z_im, lane, o.z_im);
    s.w_re = with_lane(s.w_re, lane, o.w_re);
    s.w_im = with_lane(s.w_im, lane, o.w_im);
    s.dc_size = with_lane(s.dc_size, lane, o.dc_size);
    s.error = with_lane(s.error, lane, o.error);
    s.m = with_lane(s.m, lane, o.m);
    s.n = with_lane(s.n, lane, o.n);
    __mmask8 bit = static_cast<__mmask8>(1u << lane);
    s.unsure = static_cast<__mmask8>(o.unsure ? s.unsure | bit : s.unsure & ~bit);
    s.live = static_cast<__mmask8>(s.live | bit);
    s.dc_re_80[lane] = o.dc_re_80;
    s.dc_im_80[lane] = o.dc_im_80;
    s.point[lane] = point;
}

struct Job {
    const PointWork *work;
    const Wide *dc_re, *dc_im;
    size_t count, next;
    PointResult *results;
};

LANES void end_lanes(State &s, __mmask8 ended, bool in_range, Job &job) {
    for (int lane = 0; lane < WIDTH; ++lane)
        if ((ended >> lane) & 1u)
            job.results[s.point[lane]] = narrow_end(*job.work, orbit_of(s, lane, in_range));
    s.live = static_cast<__mmask8>(s.live & ~ended);
}

LANES void fill_lanes(State &s, Job &job) {
    for (int lane = 0; lane < WIDTH && job.next < job.count; ++lane)
        if (!((s.live >> lane) & 1u)) {
            set_lane(s, lane, narrow_begin(*job.work, job.dc_re[job.next], job.dc_im[job.next]), job.next);
            ++job.next;
        }
}

// Z(m) of the live lanes, 0 in the others.
LANES inline P gather(const double *pairs, I m, __mmask8 live) {
    I at = _mm512_slli_epi64(m, 1);
    V zero = _mm512_setzero_pd();
    return P{_mm512_mask_i64gather_pd(zero, live, at, pairs, 8),
             _mm512_mask_i64gather_pd(zero, live, _mm512_add_epi64(at, _mm512_set1_epi64(1)), pairs, 8)};
}

// One turn of every live lane: pair_step's.
LANES void turn(State &s, const double *Z_re_pairs, const double *Z_im_pairs, I length, I depth, Job &job) {
    const V rounding = _mm512_set1_pd(pair_rounding<double>);
    __mmask8 past = static_cast<__mmask8>(_mm512_cmpgt_epi64_mask(s.n, depth) & s.live);
    P Z_re = gather(Z_re_pairs, s.m, s.live), Z_im = gather(Z_im_pairs, s.m, s.live);
    s.w_re = blend(static_cast<__mmask8>(~past), s.w_re, add(Z_re, s.z_re));
    s.w_im = blend(static_cast<__mmask8>(~past), s.w_im, add(Z_im, s.z_im));
    V w2 = norm(s.w_re, s.w_im);
    __mmask8 escaped = static_cast<__mmask8>(_mm512_cmp_pd_mask(w2, _mm512_set1_pd(4.0), _CMP_GE_OQ) & s.live & ~past);
    if (past | escaped)
        end_lanes(s, static_cast<__mmask8>(past | escaped), true, job);
    const __mmask8 live = s.live;
    V t = _mm512_sub_pd(_mm512_sub_pd(_mm512_set1_pd(2.0), s.error), _mm512_set1_pd(NARROW_TEST));
    s.unsure = static_cast<__mmask8>(s.unsure | (_mm512_cmp_pd_mask(w2, _mm512_mul_pd(t, t), _CMP_GE_OQ) & live));
    V z2 = norm(s.z_re, s.z_im);
    __mmask8 rebase = static_cast<__mmask8>(
        (_mm512_cmpeq_epi64_mask(s.m, length) | _mm512_cmp_pd_mask(w2, z2, _CMP_LT_OQ)) & live);
    if (rebase) {
        s.z_re = blend(rebase, s.z_re, s.w_re);
        s.z_im = blend(rebase, s.z_im, s.w_im);
        s.m = _mm512_mask_mov_epi64(s.m, rebase, _mm512_setzero_si512());
        s.error = _mm512_mask_add_pd(s.error, rebase, s.error, _mm512_mul_pd(rounding, _mm512_set1_pd(2.0)));
        P zero{_mm512_setzero_pd(), _mm512_setzero_pd()};
        Z_re = blend(rebase, Z_re, zero);
        Z_im = blend(rebase, Z_im, zero);
    }
    V z_size = size_of(s.z_re.hi, s.z_im.hi), Z_size = size_of(Z_re.hi, Z_im.hi);
    __mmask8 small = static_cast<__mmask8>(
        _mm512_cmp_pd_mask(z_size, _mm512_set1_pd(NARROW_SMALLEST), _CMP_LT_OQ) & live);
    if (small)
        end_lanes(s, small, false, job);
    V grown = _mm512_mul_pd(_mm512_mul_pd(_mm512_set1_pd(2.0), _mm512_sqrt_pd(w2)), s.error);
    V terms = _mm512_add_pd(_mm512_mul_pd(_mm512_mul_pd(_mm512_set1_pd(4.0), Z_size), z_size),
                            _mm512_mul_pd(_mm512_mul_pd(_mm512_set1_pd(2.0), z_size), z_size));
    V gained = _mm512_mul_pd(rounding, _mm512_add_pd(terms, s.dc_size));
    s.error = _mm512_add_pd(_mm512_add_pd(grown, gained), _mm512_set1_pd(NARROW_UNDERFLOW));
    F zr = factor(s.z_re), zi = factor(s.z_im);
    P re = add(sub(mul(zr, factor(add(Z_re, s.w_re))), mul(zi, factor(add(Z_im, s.w_im)))), s.dc_re);
    s.z_im = add(twice(add(mul(zi, factor(s.w_re)), mul(zr, factor(Z_im)))), s.dc_im);
    s.z_re = re;
    I one = _mm512_set1_epi64(1);
    s.m = _mm512_add_epi64(s.m, one);
    s.n = _mm512_add_epi64(s.n, one);
}

LANES void run_lanes(Job &job) {
    const ReferenceOrbit &orbit = *job.work->orbit;
    const double *Z_re = &orbit.narrow_re.data()->hi, *Z_im = &orbit.narrow_im.data()->hi;
    const I length = _mm512_set1_epi64(orbit.length), depth = _mm512_set1_epi64(job.work->depth);
    State s{};
    fill_lanes(s, job);
    while (s.live != 0) {
        turn(s, Z_re, Z_im, length, depth, job);
        fill_lanes(s, job);
    }
}

}  // namespace

bool narrow_lanes_in_use() {
    static const bool has = processor_has_lanes();
    const char *v = std::getenv("ORX_DEEP_LANES");
    return has && !(v != nullptr && std::strcmp(v, "0") == 0);
}

void narrow_points(const PointWork &work, const Wide *dc_re, const Wide *dc_im, size_t count, PointResult *results) {
    if (!narrow_lanes_in_use()) {
        for (size_t k = 0; k < count; ++k)
            results[k] = narrow_point(work, dc_re[k], dc_im[k]);
        return;
    }
    Job job{&work, dc_re, dc_im, count, 0, results};
    run_lanes(job);
}
