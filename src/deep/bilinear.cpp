// One iteration at reference iteration m is z -> 2 Z(m) z + z^2 + dc; it is
// linear to a relative error below BILINEAR_TOLERANCE while |z| < 2 e |Z(m)|.
// Two steps in a row make one: A = A2 A1, B = A2 B1 + B2, valid while the
// first's radius holds and the delta it hands on stays inside the second's
// for every dc of the picture. A step is never valid where the orbit could
// escape during it (|Z| + |z| could reach 2), so no escape test is skipped.
#include "deep/bilinear.h"

#include <cmath>

namespace {

// The z^2 term an approximated iteration may leave out, relative to the
// linear term: 2^-64, the rounding of the perturbed iteration itself
// (docs/deep_numerics.md, "Bilinear steps").
constexpr long double BILINEAR_TOLERANCE = 0x1p-64L;

BilinearStep single(const ReferenceOrbit &orbit, long m) {
    long double re = orbit.re[static_cast<size_t>(m)], im = orbit.im[static_cast<size_t>(m)];
    long double size = std::hypot(re, im);
    long double radius = 2 * BILINEAR_TOLERANCE * size;
    if (radius > (2 - size) / 2)
        radius = (2 - size) / 2;
    return BilinearStep{2 * re, 2 * im, 1.0L, 0.0L, 2 * size, 1.0L, radius > 0 ? radius : 0.0L};
}

// first, then second.
BilinearStep merge(const BilinearStep &first, const BilinearStep &second, long double dc_max, long dc_exponent) {
    BilinearStep s;
    s.a_re = second.a_re * first.a_re - second.a_im * first.a_im;
    s.a_im = second.a_re * first.a_im + second.a_im * first.a_re;
    s.b_re = second.a_re * first.b_re - second.a_im * first.b_im + second.b_re;
    s.b_im = second.a_re * first.b_im + second.a_im * first.b_re + second.b_im;
    s.a_size = std::hypot(s.a_re, s.a_im);
    s.b_size = std::hypot(s.b_re, s.b_im);
    long double a = first.a_size, b = first.b_size;
    long double room = second.radius - std::ldexp(b * dc_max, static_cast<int>(dc_exponent));
    long double radius = room > 0 && a > 0 ? room / a : 0.0L;
    if (radius > first.radius)
        radius = first.radius;
    bool usable = std::isfinite(s.a_re) && std::isfinite(s.a_im) && std::isfinite(s.b_re) &&
                  std::isfinite(s.b_im) && std::isfinite(radius);
    s.radius = usable ? radius : 0.0L;
    return s;
}

}  // namespace

void build_bilinear(const ReferenceOrbit &orbit, long double dc_max, BilinearTable &table, long dc_exponent) {
    table.levels.clear();
    long first = 1L << BILINEAR_FIRST_LEVEL;
    std::vector<BilinearStep> level;
    for (long m = 1; m + first <= orbit.length; m += first) {
        BilinearStep s = single(orbit, m);
        for (long k = 1; k < first; ++k)
            s = merge(s, single(orbit, m + k), dc_max, dc_exponent);
        level.push_back(s);
    }
    while (!level.empty()) {
        table.levels.push_back(level);
        const std::vector<BilinearStep> &below = table.levels.back();
        level.clear();
        for (size_t j = 0; j + 1 < below.size(); j += 2)
            level.push_back(merge(below[j], below[j + 1], dc_max, dc_exponent));
    }
}
