// The pairs' linear start: B's step in pairs of long doubles, for
// build_linear_start (deep/wide_start.h), and the search of a reach. B is
// iterated in wide arithmetic, so the delta it gives carries a relative
// error of about k roundings of 2^-124 (counted by the caller's error bound
// with the tolerance); |B| and the reach are taken from the high parts,
// with a factor of one half for what that leaves out.
#include "deep/wide_start.h"

#include <algorithm>
#include <cmath>

namespace {

// B in pairs of long doubles against Z's high and low parts.
struct WideArith {
    using Numbers = std::vector<Wide>;
    static constexpr long double TOLERANCE = WIDE_START_TOLERANCE;

    static size_t length(const ReferenceOrbit &orbit) { return static_cast<size_t>(orbit.length); }
    static void begin(WideStart &start, size_t) {
        start.b_re.assign(2, Wide{0, 0});
        start.b_im.assign(2, Wide{0, 0});
        start.b_re[1] = wide_of(1);
    }
    static long double Z_size(const ReferenceOrbit &orbit, size_t k) { return std::hypot(orbit.re[k], orbit.im[k]); }
    static long double b_size(const WideStart &start, size_t k, long dc_unit) {
        return std::ldexp(std::hypot(start.b_re[k].hi, start.b_im[k].hi), static_cast<int>(dc_unit));
    }
    static void step(const ReferenceOrbit &orbit, size_t k, WideStart &start) {
        WideFactor zr = factor(Wide{orbit.re[k], orbit.re_lo[k]}), zi = factor(Wide{orbit.im[k], orbit.im_lo[k]});
        WideFactor br = factor(start.b_re[k]), bi = factor(start.b_im[k]);
        start.b_re.push_back(scaled(zr * br - zi * bi, 2) + wide_of(1));
        start.b_im.push_back(scaled(zr * bi + zi * br, 2));
    }
};

}  // namespace

void build_wide_start(const ReferenceOrbit &orbit, long double dc_min, WideStart &start) {
    WideArith arith;
    build_linear_start(orbit, dc_min, arith, start);
}

long linear_start_at(const std::vector<long double> &reach, long double dc_size) {
    // The first k whose reach is below dc_size, less one.
    auto past = std::partition_point(reach.begin(), reach.end(), [dc_size](long double r) { return r >= dc_size; });
    return static_cast<long>(past - reach.begin()) - 1;
}
