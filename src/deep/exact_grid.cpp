// Exact grid points (deep/exact_grid.h): the decimals read as
// digits * 10^exponent (store/decimal_text.h) into GMP rationals, the
// offset added exactly and the sum rounded once by mpfr_set_q.
#include "deep/exact_grid.h"

#include "store/decimal_text.h"

bool decimal_to_rational(const std::string &text, mpq_ptr value) {
    DecimalForm form;
    if (!decimal_form(text.c_str(), form))
        return false;
    if (form.sign == 0) {
        mpq_set_ui(value, 0, 1);
        return true;
    }
    // 0.DIGITS x 10^e is DIGITS x 10^(e - their count).
    long exponent = form.exponent - static_cast<long>(form.digits.size());
    if (exponent > EXPONENT_MAX || exponent < -EXPONENT_MAX)
        return false;
    mpz_t ten;
    mpz_init(ten);
    mpz_ui_pow_ui(ten, 10, static_cast<unsigned long>(exponent < 0 ? -exponent : exponent));
    mpz_set_str(mpq_numref(value), form.digits.c_str(), 10);
    mpz_set_ui(mpq_denref(value), 1);
    if (exponent >= 0)
        mpz_mul(mpq_numref(value), mpq_numref(value), ten);
    else
        mpz_set(mpq_denref(value), ten);
    mpz_clear(ten);
    mpq_canonicalize(value);
    if (form.sign < 0)
        mpq_neg(value, value);
    return true;
}

ExactGrid::ExactGrid() {
    mpq_init(re_);
    mpq_init(im_);
    mpq_init(half_);
}

ExactGrid::~ExactGrid() {
    mpq_clear(re_);
    mpq_clear(im_);
    mpq_clear(half_);
}

bool ExactGrid::set(const DeepSquare &square, int points_a_side, int samples) {
    if (!decimal_to_rational(square.re, re_) || !decimal_to_rational(square.im, im_) ||
        !decimal_to_rational(square.span, half_))
        return false;
    mpz_mul_ui(mpq_denref(half_), mpq_denref(half_),
               2UL * static_cast<unsigned long>(points_a_side - 1) * static_cast<unsigned long>(samples));
    mpq_canonicalize(half_);
    return true;
}

void ExactGrid::part(mpq_srcptr centre, long k, mpfr_ptr out) const {
    mpq_t sum;
    mpq_init(sum);
    mpq_set_si(sum, k, 1);
    mpq_mul(sum, sum, half_);
    mpq_add(sum, sum, centre);
    mpfr_set_q(out, sum, MPFR_RNDN);
    mpq_clear(sum);
}

void ExactGrid::point(long k_re, long k_im, mpfr_ptr re, mpfr_ptr im) const {
    part(re_, k_re, re);
    part(im_, k_im, im);
}
