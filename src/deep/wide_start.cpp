// B is iterated in wide arithmetic, so the delta it gives carries a
// relative error of about k roundings of 2^-124 (counted by the caller's
// error bound with the tolerance); |B| and the reach are taken from the
// high parts, with a factor of one half for what that leaves out.
#include "deep/wide_start.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// |Z| at or above this ends the start: an escape test could be near
// (docs/deep_numerics.md, "The linear starts").
constexpr long double NEAR_ESCAPE = 2 - 0x1p-30L;

}  // namespace

void build_wide_start(const ReferenceOrbit &orbit, long double dc_min, WideStart &start) {
    const long double infinite = std::numeric_limits<long double>::infinity();
    start.b_re.assign(2, Wide{0, 0});
    start.b_im.assign(2, Wide{0, 0});
    start.b_re[1] = wide_of(1);
    start.reach.assign(2, infinite);
    for (size_t k = 1; k + 1 < static_cast<size_t>(orbit.length); ++k) {
        Wide Z_re{orbit.re[k], orbit.re_lo[k]}, Z_im{orbit.im[k], orbit.im_lo[k]};
        const Wide &b_re = start.b_re[k], &b_im = start.b_im[k];
        long double Z_size = std::hypot(Z_re.hi, Z_im.hi);
        long double b_size = std::hypot(b_re.hi, b_im.hi);
        long double reach = Z_size >= NEAR_ESCAPE ? 0.0L : WIDE_START_TOLERANCE * Z_size / b_size;
        reach = std::min(reach, start.reach[k]);
        if (!(reach >= dc_min) || !std::isfinite(b_size))
            break;
        WideFactor zr = factor(Z_re), zi = factor(Z_im), br = factor(b_re), bi = factor(b_im);
        start.b_re.push_back(scaled(zr * br - zi * bi, 2) + wide_of(1));
        start.b_im.push_back(scaled(zr * bi + zi * br, 2));
        start.reach.push_back(reach);
    }
}

long linear_start_at(const std::vector<long double> &reach, long double dc_size) {
    // The first k whose reach is below dc_size, less one.
    auto past = std::partition_point(reach.begin(), reach.end(), [dc_size](long double r) { return r >= dc_size; });
    return static_cast<long>(past - reach.begin()) - 1;
}
