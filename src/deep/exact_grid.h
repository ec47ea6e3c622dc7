// The exact points of a deep square's grid: point (i, j) of N points a
// side (times K samples) is c = centre + (k_re, k_im) h with
// h = span / (2 (N - 1) K), k_re = 2 i - (NK - 1), k_im = (NK - 1) - 2 j,
// computed as exact rationals from the decimals the square is given in and
// rounded once to the precision asked for. A grid point that lands on a
// number with a short binary form (c = i, c = -2, c = 0) is then that
// number exactly, whatever the rounding of the centre and the spacing.
#pragma once

#include <gmp.h>
#include <mpfr.h>

#include <string>

#include "deep/deep.h"

class ExactGrid {
public:
    // False (with nothing usable) when a number of the square is no decimal
    // or has a decimal exponent beyond EXPONENT_MAX.
    bool set(const DeepSquare &square, int points_a_side, int samples);
    ExactGrid();
    ExactGrid(const ExactGrid &) = delete;
    ExactGrid &operator=(const ExactGrid &) = delete;
    ~ExactGrid();

    // The point with offsets k_re, k_im (in half spacings), each part
    // rounded to nearest at the precision of re and im. Any number of
    // threads at once.
    void point(long k_re, long k_im, mpfr_ptr re, mpfr_ptr im) const;

private:
    // centre + k half as (num + k step) / den, without the greatest common
    // divisors a rational sum would look for at each point.
    struct Part {
        mpz_t num, step, den;
    };
    void part(const Part &p, long k, mpfr_ptr out) const;
    static void set_part(Part &p, mpq_srcptr centre, mpq_srcptr half);
    mpq_t re_, im_, half_;
    Part re_part_, im_part_;
};

// The decimal as an exact rational; false when it is none or its value's
// power of ten (its significant digits read as a whole number) is beyond
// +-EXPONENT_MAX, whose power of ten alone would hold megabytes.
// (a span near 1e-100000 held to the 100,040 digits of its 332,300 bits
// has a power of ten of about 10^-200040).
enum : long { EXPONENT_MAX = 250000 };
bool decimal_to_rational(const std::string &text, mpq_ptr value);
