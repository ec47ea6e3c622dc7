// Exact grid points (deep/exact_grid.h): the decimals read as
// digits * 10^exponent (store/decimal_text.h) into GMP rationals, the
// offset added exactly and the sum rounded once by mpfr_set_q. A part's
// sum is kept over the product of the two denominators, not reduced:
// mpfr_set_q rounds the quotient's value, whatever its form.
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
    for (Part *p : {&re_part_, &im_part_})
        mpz_inits(p->num, p->step, p->den, nullptr);
}

ExactGrid::~ExactGrid() {
    mpq_clear(re_);
    mpq_clear(im_);
    mpq_clear(half_);
    for (Part *p : {&re_part_, &im_part_})
        mpz_clears(p->num, p->step, p->den, nullptr);
}

// a/b + k c/d = (a d + k (c b)) / (b d).
void ExactGrid::set_part(Part &p, mpq_srcptr centre, mpq_srcptr half) {
    mpz_mul(p.num, mpq_numref(centre), mpq_denref(half));
    mpz_mul(p.step, mpq_numref(half), mpq_denref(centre));
    mpz_mul(p.den, mpq_denref(centre), mpq_denref(half));
}

bool ExactGrid::set(const DeepSquare &square, int points_a_side, int samples) {
    if (!decimal_to_rational(square.re, re_) || !decimal_to_rational(square.im, im_) ||
        !decimal_to_rational(square.span, half_))
        return false;
    mpz_mul_ui(mpq_denref(half_), mpq_denref(half_),
               2UL * static_cast<unsigned long>(points_a_side - 1) * static_cast<unsigned long>(samples));
    mpq_canonicalize(half_);
    set_part(re_part_, re_, half_);
    set_part(im_part_, im_, half_);
    return true;
}

void ExactGrid::part(const Part &p, long k, mpfr_ptr out) const {
    mpq_t sum;
    mpq_init(sum);
    mpz_mul_si(mpq_numref(sum), p.step, k);
    mpz_add(mpq_numref(sum), mpq_numref(sum), p.num);
    mpz_set(mpq_denref(sum), p.den);
    mpfr_set_q(out, sum, MPFR_RNDN);
    mpq_clear(sum);
}

void ExactGrid::point(long k_re, long k_im, mpfr_ptr re, mpfr_ptr im) const {
    part(re_part_, k_re, re);
    part(im_part_, k_im, im);
}
