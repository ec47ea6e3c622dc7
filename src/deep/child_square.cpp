// The arithmetic runs at a working precision wide enough for every 80-bit
// value the header can hold (their exponents span 2^15 bits), so that an
// .orx child is exact; a deep child is worked out at 64 bits more than
// either picture's precision and held at its own, never less than its
// parent's, so that the parent's whole grid gives its square back exactly.
#include "deep/child_square.h"

#include <mpfr.h>

#include "deep/decimal.h"
#include "deep/mpfr_value.h"

namespace {

constexpr mpfr_prec_t EXACT_FOR_EXTENDED = 33000;

struct Values {
    explicit Values(mpfr_prec_t precision) : re(precision), im(precision), span(precision) {}
    Mpfr re, im, span;
};

// Held at the precision the grid needs, or at least floor bits.
void finish(Values &v, long floor, int32_t depth, int size, DeepSquare &square) {
    square.re = mpfr_to_decimal(v.re);
    square.im = mpfr_to_decimal(v.im);
    square.span = mpfr_to_decimal(v.span);
    square.depth = depth;
    square.precision = 0;
    long bits = deep_precision(square, size);
    if (floor > bits)
        bits = floor;
    for (mpfr_ptr value : {static_cast<mpfr_ptr>(v.re), static_cast<mpfr_ptr>(v.im),
                           static_cast<mpfr_ptr>(v.span)})
        mpfr_prec_round(value, bits, MPFR_RNDN);
    square.re = mpfr_to_decimal(v.re);
    square.im = mpfr_to_decimal(v.im);
    square.span = mpfr_to_decimal(v.span);
    square.precision = bits;
}

// The bits that hold all three values exactly.
long exact_bits(const Values &v) {
    long bits = 0;
    for (mpfr_srcptr value : {static_cast<mpfr_srcptr>(v.re), static_cast<mpfr_srcptr>(v.im),
                              static_cast<mpfr_srcptr>(v.span)})
        if (!mpfr_zero_p(value) && static_cast<long>(mpfr_min_prec(value)) > bits)
            bits = static_cast<long>(mpfr_min_prec(value));
    return bits;
}

}  // namespace

void child_of_picture(const PictureHeader &header, int x0, int y0, int side, int32_t depth,
                      int size, DeepSquare &square) {
    Values v(EXACT_FOR_EXTENDED);
    Mpfr half_step(EXACT_FOR_EXTENDED);
    mpfr_set_ld(half_step, header.step, MPFR_RNDN);
    mpfr_mul_si(v.span, half_step, side, MPFR_RNDN);
    mpfr_div_2ui(half_step, half_step, 1, MPFR_RNDN);
    mpfr_mul_si(v.re, half_step, 2L * x0 + side, MPFR_RNDN);
    mpfr_set_ld(half_step, header.left, MPFR_RNDN);  // reused: left, then top
    mpfr_add(v.re, v.re, half_step, MPFR_RNDN);
    mpfr_set_ld(half_step, header.step, MPFR_RNDN);
    mpfr_mul_si(v.im, half_step, -(2L * y0 + side), MPFR_RNDN);
    mpfr_div_2ui(v.im, v.im, 1, MPFR_RNDN);
    mpfr_set_ld(half_step, header.top, MPFR_RNDN);
    mpfr_add(v.im, v.im, half_step, MPFR_RNDN);
    finish(v, exact_bits(v), depth, size, square);
}

void child_of_deep(const DeepParameters &parent, int x0, int y0, int side, int32_t depth,
                   int size, DeepSquare &square) {
    DeepSquare estimate = parent.square;
    long child_bits = deep_precision(estimate, size) + 64;  // an estimate of the child's need
    long work = (parent.square.precision > child_bits ? parent.square.precision : child_bits) + 64;
    Values v(work), p(parent.square.precision);
    decimal_to_mpfr(parent.square.re.c_str(), p.re);
    decimal_to_mpfr(parent.square.im.c_str(), p.im);
    decimal_to_mpfr(parent.square.span.c_str(), p.span);
    long last = parent.size - 1;
    mpfr_mul_si(v.span, p.span, side, MPFR_RNDN);
    mpfr_div_si(v.span, v.span, last, MPFR_RNDN);
    mpfr_mul_si(v.re, p.span, 2L * x0 + side - last, MPFR_RNDN);
    mpfr_div_si(v.re, v.re, 2 * last, MPFR_RNDN);
    mpfr_add(v.re, v.re, p.re, MPFR_RNDN);
    mpfr_mul_si(v.im, p.span, last - 2L * y0 - side, MPFR_RNDN);
    mpfr_div_si(v.im, v.im, 2 * last, MPFR_RNDN);
    mpfr_add(v.im, v.im, p.im, MPFR_RNDN);
    finish(v, parent.square.precision, depth, size, square);
}
