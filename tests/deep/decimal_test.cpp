// Decimals of any length: which texts are numbers, and that a value written
// back reads back to the same bits at its precision, in the fewest digits;
// the exact grid's points are the rational sums rounded once.
#include <gtest/gtest.h>

#include <mpfr.h>

#include "deep/decimal.h"
#include "deep/exact_grid.h"
#include "deep/mpfr_value.h"

namespace {

TEST(Decimal, TakesNumbersOnly) {
    for (const char *good : {"0", "-0.75", "+1", ".5", "5.", "1e-300", "-2.5E+12", "0000.0001"})
        EXPECT_TRUE(is_decimal(good)) << good;
    for (const char *bad : {"", "-", ".", "e5", "1e", "1e+", "inf", "nan", "0x1p3", "1.2.3", " 1",
                            "1 ", "1e5x", "--1", "1,5"})
        EXPECT_FALSE(is_decimal(bad)) << "'" << bad << "'";
    EXPECT_EQ(decimal_sign("1e-5000"), 1);
    EXPECT_EQ(decimal_sign("-0.0"), 0);
    EXPECT_EQ(decimal_sign("-3e-9"), -1);
    EXPECT_EQ(decimal_sign("x"), -2);
}

// A decimal whose value lies past MPFR's exponents is not read as infinity
// or as 0; one far out but within them is read as it stands.
TEST(Decimal, ValuesPastMpfrsExponentsAreNotRead) {
    Mpfr v(64);
    for (const char *out : {"1e999999999999", "-1e999999999999", "1e-999999999999", "+2e-9999999999999999999999"})
        EXPECT_FALSE(decimal_to_mpfr(out, v)) << out;
    ASSERT_TRUE(decimal_to_mpfr("1e-10000000", v));
    EXPECT_GT(mpfr_sgn(v), 0);
    EXPECT_LT(mpfr_get_exp(v), -33000000);
    ASSERT_TRUE(decimal_to_mpfr("-0e999999999999", v));
    EXPECT_TRUE(mpfr_zero_p(v));
}

// Written at the value's precision, read at that precision: the same bits,
// for values whose decimals are short and for values with no short form.
TEST(Decimal, WritesTheFewestDigitsThatReadBack) {
    struct Case {
        const char *text;
        long bits;
        const char *written;  // nullptr: only the round trip is checked
    } cases[] = {{"1e-30", 205, "1e-30"},   {"-0.75", 128, "-0.75"},  {"0", 128, "0"},
                 {"123456789", 64, "123456789"}, {"2.5e-1000", 3500, "2.5e-1000"},
                 {"0.1", 3500, "0.1"},       {"1", 64, "1"},          {"1e25", 128, "1e25"}};
    for (const Case &c : cases) {
        Mpfr v(c.bits), back(c.bits);
        ASSERT_TRUE(decimal_to_mpfr(c.text, v));
        std::string text = mpfr_to_decimal(v);
        if (c.written != nullptr) {
            EXPECT_EQ(text, c.written);
        }
        ASSERT_TRUE(decimal_to_mpfr(text.c_str(), back)) << text;
        EXPECT_TRUE(mpfr_equal_p(v, back)) << c.text << " -> " << text;
    }
    // A value with no short decimal: one third at 300 bits.
    Mpfr third(300), back(300);
    mpfr_set_ui(third, 1, MPFR_RNDN);
    mpfr_div_ui(third, third, 3, MPFR_RNDN);
    std::string text = mpfr_to_decimal(third);
    decimal_to_mpfr(text.c_str(), back);
    EXPECT_TRUE(mpfr_equal_p(third, back)) << text;
    EXPECT_LE(text.size(), 95u);  // 300 bits are 91 digits
}

// centre + k span / (2 (N - 1)) as a reduced rational, rounded once: the
// grid's point must be that, for centres of either sign, spans that share
// factors with the grid's denominator, and points that land on short
// binary numbers (1 - 1 = 0, i).
TEST(ExactGrid, PointsAreTheRationalSumsRoundedOnce) {
    struct Case {
        const char *re, *im, *span;
        int size;
    };
    const Case cases[] = {
        {"-0.75", "0.1", "1e-3", 401},
        {"1e-21", "1.0000000000000000000007", "3e-20", 21},  // a centre beside i
        {"-1.2345678901234567890123456789e-1", "-0.9999", "6", 7},
        {"0.5", "1", "4", 5},  // k = -1 lands on re 0, k = 0 on im 1
    };
    for (const Case &c : cases) {
        DeepSquare square{c.re, c.im, c.span, 100, 0};
        ExactGrid grid;
        ASSERT_TRUE(grid.set(square, c.size, 1)) << c.re;
        mpq_t centre_re, centre_im, half, sum;
        mpq_inits(centre_re, centre_im, half, sum, nullptr);
        ASSERT_TRUE(decimal_to_rational(c.re, centre_re));
        ASSERT_TRUE(decimal_to_rational(c.im, centre_im));
        ASSERT_TRUE(decimal_to_rational(c.span, half));
        mpz_mul_ui(mpq_denref(half), mpq_denref(half), 2UL * static_cast<unsigned long>(c.size - 1));
        mpq_canonicalize(half);
        for (long bits : {53L, 300L}) {
            Mpfr re(bits), im(bits), want(bits);
            for (long k : {-(c.size - 1L), -1L, 0L, 3L, c.size - 1L}) {
                grid.point(k, -k, re, im);
                mpq_set_si(sum, k, 1);
                mpq_mul(sum, sum, half);
                mpq_add(sum, sum, centre_re);
                mpfr_set_q(want, sum, MPFR_RNDN);
                EXPECT_TRUE(mpfr_equal_p(re, want) && mpfr_signbit(re) == mpfr_signbit(want)) << c.re << " k " << k;
                mpq_set_si(sum, -k, 1);
                mpq_mul(sum, sum, half);
                mpq_add(sum, sum, centre_im);
                mpfr_set_q(want, sum, MPFR_RNDN);
                EXPECT_TRUE(mpfr_equal_p(im, want) && mpfr_signbit(im) == mpfr_signbit(want)) << c.im << " k " << -k;
            }
        }
        mpq_clears(centre_re, centre_im, half, sum, nullptr);
    }
}

}  // namespace
