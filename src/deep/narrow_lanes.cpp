// The lanes: a State holds WIDTH narrow orbits, one a lane, as vectors of
// their values; a lane whose orbit ends hands it to narrow_end and takes
// the next point (narrow_begin) at the end of the turn, so the lanes stay
// full while points are left. The kernel (deep/narrow_lanes_kernel.inc) is
// included twice: eight lanes of AVX-512, four of AVX2. Only its functions
// are compiled for those instructions (the target attribute), so nothing
// else in the program uses them, and they are only called after the
// processor was asked. The global -ffp-contract=off keeps every product
// and sum its own rounding, as the scalar code's are.
#include "deep/narrow_lanes.h"

#include <immintrin.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// GCC 12's AVX-512 intrinsics start some results from _mm512_undefined,
// which its own -Wmaybe-uninitialized then reports where they are inlined
// (clang has no such warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

using Mask = unsigned;

namespace eight {

#define LANES __attribute__((target("avx512f,avx512dq")))

enum { WIDTH = 8 };
using V = __m512d;
using I = __m512i;

LANES inline V v_add(V a, V b) { return _mm512_add_pd(a, b); }
LANES inline V v_sub(V a, V b) { return _mm512_sub_pd(a, b); }
LANES inline V v_mul(V a, V b) { return _mm512_mul_pd(a, b); }
LANES inline V v_sqrt(V a) { return _mm512_sqrt_pd(a); }
LANES inline V v_abs(V a) { return _mm512_abs_pd(a); }
LANES inline V v_xor(V a, V b) { return _mm512_xor_pd(a, b); }
LANES inline V v_set1(double x) { return _mm512_set1_pd(x); }
LANES inline V v_zero() { return _mm512_setzero_pd(); }
LANES inline void v_store(double *to, V a) { _mm512_store_pd(to, a); }
// b where k, else a.
LANES inline V v_blend(Mask k, V a, V b) { return _mm512_mask_blend_pd(static_cast<__mmask8>(k), a, b); }
// a + c where k, else a.
LANES inline V v_add_where(Mask k, V a, V c) { return _mm512_mask_add_pd(a, static_cast<__mmask8>(k), a, c); }
LANES inline Mask v_ge(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
LANES inline Mask v_lt(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
// base[at] in the lanes of live, 0 in the others.
LANES inline V v_gather(const double *base, I at, Mask live) {
    return _mm512_mask_i64gather_pd(_mm512_setzero_pd(), static_cast<__mmask8>(live), at, base, 8);
}
LANES inline I i_set1(int64_t x) { return _mm512_set1_epi64(x); }
LANES inline I i_zero() { return _mm512_setzero_si512(); }
LANES inline I i_add(I a, I b) { return _mm512_add_epi64(a, b); }
LANES inline I i_twice(I a) { return _mm512_slli_epi64(a, 1); }
LANES inline void i_store(int64_t *to, I a) { _mm512_store_si512(to, a); }
LANES inline I i_blend(Mask k, I a, I b) { return _mm512_mask_blend_epi64(static_cast<__mmask8>(k), a, b); }
LANES inline Mask i_greater(I a, I b) { return _mm512_cmpgt_epi64_mask(a, b); }
LANES inline Mask i_equal(I a, I b) { return _mm512_cmpeq_epi64_mask(a, b); }

#include "deep/narrow_lanes_kernel.inc"

#undef LANES

}  // namespace eight

namespace four {

#define LANES __attribute__((target("avx2")))

enum { WIDTH = 4 };
using V = __m256d;
using I = __m256i;

// A vector of all ones in the lanes of k, from its bits.
LANES inline I lanes_of(Mask k) {
    I bits = _mm256_and_si256(_mm256_set1_epi64x(static_cast<int64_t>(k)), _mm256_setr_epi64x(1, 2, 4, 8));
    return _mm256_cmpgt_epi64(bits, _mm256_setzero_si256());
}
LANES inline Mask bits_of(V all_ones) { return static_cast<Mask>(_mm256_movemask_pd(all_ones)); }

LANES inline V v_add(V a, V b) { return _mm256_add_pd(a, b); }
LANES inline V v_sub(V a, V b) { return _mm256_sub_pd(a, b); }
LANES inline V v_mul(V a, V b) { return _mm256_mul_pd(a, b); }
LANES inline V v_sqrt(V a) { return _mm256_sqrt_pd(a); }
LANES inline V v_abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
LANES inline V v_xor(V a, V b) { return _mm256_xor_pd(a, b); }
LANES inline V v_set1(double x) { return _mm256_set1_pd(x); }
LANES inline V v_zero() { return _mm256_setzero_pd(); }
LANES inline void v_store(double *to, V a) { _mm256_store_pd(to, a); }
LANES inline V v_blend(Mask k, V a, V b) { return _mm256_blendv_pd(a, b, _mm256_castsi256_pd(lanes_of(k))); }
LANES inline V v_add_where(Mask k, V a, V c) { return v_blend(k, a, _mm256_add_pd(a, c)); }
LANES inline Mask v_ge(V a, V b) { return bits_of(_mm256_cmp_pd(a, b, _CMP_GE_OQ)); }
LANES inline Mask v_lt(V a, V b) { return bits_of(_mm256_cmp_pd(a, b, _CMP_LT_OQ)); }
LANES inline V v_gather(const double *base, I at, Mask live) {
    return _mm256_mask_i64gather_pd(_mm256_setzero_pd(), base, at, _mm256_castsi256_pd(lanes_of(live)), 8);
}
LANES inline I i_set1(int64_t x) { return _mm256_set1_epi64x(x); }
LANES inline I i_zero() { return _mm256_setzero_si256(); }
LANES inline I i_add(I a, I b) { return _mm256_add_epi64(a, b); }
LANES inline I i_twice(I a) { return _mm256_slli_epi64(a, 1); }
LANES inline void i_store(int64_t *to, I a) { _mm256_store_si256(reinterpret_cast<I *>(to), a); }
LANES inline I i_blend(Mask k, I a, I b) {
    return _mm256_castpd_si256(
        _mm256_blendv_pd(_mm256_castsi256_pd(a), _mm256_castsi256_pd(b), _mm256_castsi256_pd(lanes_of(k))));
}
LANES inline Mask i_greater(I a, I b) { return bits_of(_mm256_castsi256_pd(_mm256_cmpgt_epi64(a, b))); }
LANES inline Mask i_equal(I a, I b) { return bits_of(_mm256_castsi256_pd(_mm256_cmpeq_epi64(a, b))); }

#include "deep/narrow_lanes_kernel.inc"

#undef LANES

}  // namespace four

// The widest lanes the processor has: 8, 4, or 0 for none.
int processor_lanes() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"))
        return 8;
    return __builtin_cpu_supports("avx2") ? 4 : 0;
}

// The lanes narrow_points uses: the processor's widest, or fewer as
// ORX_DEEP_LANES asks (0: none, 4: AVX2 even where AVX-512 is there).
int lanes_in_use() {
    static const int widest = processor_lanes();
    const char *v = std::getenv("ORX_DEEP_LANES");
    if (v != nullptr && std::strcmp(v, "0") == 0)
        return 0;
    if (v != nullptr && std::strcmp(v, "4") == 0 && widest >= 4)
        return 4;
    return widest;
}

}  // namespace

int narrow_lanes_width() { return lanes_in_use(); }

bool narrow_lanes_in_use() { return lanes_in_use() > 0; }

void narrow_points(const PointWork &work, const Wide *dc_re, const Wide *dc_im, size_t count, PointResult *results) {
    int lanes = lanes_in_use();
    if (lanes == 8) {
        eight::Job job{&work, dc_re, dc_im, count, 0, results};
        eight::run(job);
    } else if (lanes == 4) {
        four::Job job{&work, dc_re, dc_im, count, 0, results};
        four::run(job);
    } else {
        for (size_t k = 0; k < count; ++k)
            results[k] = narrow_point(work, dc_re[k], dc_im[k]);
    }
}
