// A square's centre and half its grid's spacing in MPFR at the bits given,
// as the tests that build their own orbits and deltas take them.
#pragma once

#include <mpfr.h>

#include "deep/decimal.h"
#include "deep/deep.h"
#include "deep/mpfr_value.h"

struct GridNumbers {
    explicit GridNumbers(long bits) : re(bits), im(bits), half(bits) {}
    Mpfr re, im;  // the centre
    Mpfr half;    // half the spacing of a grid of size points a side
};

// False when a decimal of the square does not read.
inline bool read_grid_numbers(const DeepSquare &square, int size, GridNumbers &g) {
    if (!decimal_to_mpfr(square.re.c_str(), g.re) || !decimal_to_mpfr(square.im.c_str(), g.im) ||
        !decimal_to_mpfr(square.span.c_str(), g.half))
        return false;
    mpfr_div_ui(g.half, g.half, 2 * static_cast<unsigned long>(size - 1), MPFR_RNDN);
    return true;
}
