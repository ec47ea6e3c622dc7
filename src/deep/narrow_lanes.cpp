// The lanes: a State holds WIDTH narrow orbits, one a lane, as vectors of
// their values; a lane whose orbit ends hands it to narrow_end and takes
// the next point (narrow_begin) at the end of the turn, so the lanes stay
// full while points are left. The kernel (deep/narrow_lanes_kernel.inc) is
// included twice: sixteen lanes of AVX-512 (two registers a vector,
// deep/lanes_avx512_twice.inc), four of AVX2 with FMA. Only its functions
// are compiled for those instructions (the target attribute), so nothing
// else in the program uses them, and they are only called after the
// processor was asked. The global -ffp-contract=off keeps every product
// and sum its own rounding, as the scalar code's are.
#include "deep/narrow_lanes.h"

#include <immintrin.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// GCC 12's AVX-512 intrinsics start some results from _mm512_undefined,
// which its own -Wmaybe-uninitialized then reports where they are inlined
// (clang has no such warning).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

using Mask = unsigned;

#define LANES_KERNEL "deep/narrow_lanes_kernel.inc"
#define LANES_AVX512 "deep/lanes_avx512_twice.inc"
#include "deep/lanes_widths.inc"
#undef LANES_AVX512
#undef LANES_KERNEL

// The widest registers the processor has, in doubles: 8, 4, or 0 for none.
int processor_lanes() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"))
        return 8;
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? 4 : 0;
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

namespace {

// The points in the lanes of plain doubles (PLAIN) or of pairs, else one
// by one through `one`.
template <bool PLAIN>
void points_of(const PointWork &work, const Wide *dc_re, const Wide *dc_im, size_t count, PointResult *results,
               PointResult (*one)(const PointWork &, Wide, Wide)) {
    int lanes = lanes_in_use();
    if (lanes == 8) {
        avx512::Job job{&work, dc_re, dc_im, count, 0, results};
        avx512::run<std::conditional_t<PLAIN, avx512::PlainLanes, avx512::PairLanes>>(job);
    } else if (lanes == 4) {
        avx2::Job job{&work, dc_re, dc_im, count, 0, results};
        avx2::run<std::conditional_t<PLAIN, avx2::PlainLanes, avx2::PairLanes>>(job);
    } else {
        for (size_t k = 0; k < count; ++k)
            results[k] = one(work, dc_re[k], dc_im[k]);
    }
}

}  // namespace

void narrow_points(const PointWork &work, const Wide *dc_re, const Wide *dc_im, size_t count, PointResult *results) {
    points_of<false>(work, dc_re, dc_im, count, results, narrow_point);
}

void double_points(const PointWork &work, const Wide *dc_re, const Wide *dc_im, size_t count, PointResult *results) {
    points_of<true>(work, dc_re, dc_im, count, results, double_point);
}
