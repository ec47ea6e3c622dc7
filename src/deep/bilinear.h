// Bilinear approximation of the perturbed orbit: over l iterations from
// reference iteration m the delta goes z -> A z + B dc, as long as |z| at m
// stays below the step's radius, because there the z^2 term of every one of
// those iterations is too small to change any bit that counts. A table of
// such steps, l = 4, 8, 16, ... aligned on the reference orbit, built once
// per picture from the orbit and the largest |dc| of the picture's points.
#pragma once

#include <vector>

#include "deep/reference.h"

struct BilinearStep {
    long double a_re, a_im, b_re, b_im;
    long double a_size, b_size;  // |A|, |B|
    long double radius;  // valid for |z| < radius; looked up with |z_re| + |z_im|
};

// The shortest step kept: 2^2 iterations (docs/deep_numerics.md, "Bilinear steps").
enum { BILINEAR_FIRST_LEVEL = 2 };

struct BilinearTable {
    // levels[k][j]: the 2^(k + BILINEAR_FIRST_LEVEL) iterations from
    // reference iteration 1 + j 2^(k + BILINEAR_FIRST_LEVEL); never past the
    // orbit's last iteration.
    std::vector<std::vector<BilinearStep>> levels;
};

// dc_max in units of 2^dc_exponent (below the range of long double,
// deep/scaled_point.h; the radii are true values).
void build_bilinear(const ReferenceOrbit &orbit, long double dc_max, BilinearTable &table, long dc_exponent = 0);

// The longest step valid at reference iteration m for the delta (z_re,
// z_im) that takes at most room iterations; nullptr when none. skip gets
// its iterations. A longer step starting at m holds the shorter ones as its
// first part, so its radius is never larger: the search goes up from the
// shortest and stops at the first that fails.
inline const BilinearStep *bilinear_lookup(const BilinearTable &table, long m, long double z_norm,
                                           long room, long &skip) {
    long t = m - 1;
    if (m < 1 || (t & ((1L << BILINEAR_FIRST_LEVEL) - 1)) != 0)
        return nullptr;
    int aligned = t == 0 ? 62 : __builtin_ctzl(static_cast<unsigned long>(t));
    const BilinearStep *best = nullptr;
    int levels = static_cast<int>(table.levels.size());
    for (int k = 0; k < levels && k + BILINEAR_FIRST_LEVEL <= aligned; ++k) {
        long length = 1L << (k + BILINEAR_FIRST_LEVEL);
        const std::vector<BilinearStep> &level = table.levels[static_cast<size_t>(k)];
        size_t j = static_cast<size_t>(t >> (k + BILINEAR_FIRST_LEVEL));
        if (length > room || j >= level.size() || !(z_norm < level[j].radius))
            break;
        best = &level[j];
        skip = length;
    }
    return best;
}
