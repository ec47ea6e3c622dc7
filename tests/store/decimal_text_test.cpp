// Decimals as text: their form (sign, digits, exponent) however long the
// exponent, exact comparisons at the bounds, and the one check of a deep
// square's centre and span.
#include <gtest/gtest.h>

#include <string>

#include "store/decimal_text.h"
#include "store/deep_limits.h"

namespace {

TEST(DecimalText, FormsHoldSignDigitsAndExponent) {
    struct Case {
        const char *text;
        int sign;
        const char *digits;
        long exponent;
    } cases[] = {
        {"0", 0, "", 0},          {"-0.000", 0, "", 0},         {"0e99999999999999999999", 0, "", 0},
        {"120.50", 1, "1205", 3}, {"-0.05", -1, "5", -1},       {"+.5e2", 1, "5", 2},
        {"00012", 1, "12", 2},    {"1e-300000000", 1, "1", -299999999},
        {"5.e+7", 1, "5", 8},     {"1e-0000000000000000000000000000004", 1, "1", -3},
        // Exponents past 10^15 are held there, however many digits they have.
        {"1e99999999999999999999999999", 1, "1", 1000000000000000L},
        {"-1e-99999999999999999999999999", -1, "1", -1000000000000000L},
    };
    for (const Case &c : cases) {
        DecimalForm f;
        ASSERT_TRUE(decimal_form(c.text, f)) << c.text;
        EXPECT_EQ(f.sign, c.sign) << c.text;
        EXPECT_EQ(f.digits, c.digits) << c.text;
        EXPECT_EQ(f.exponent, c.exponent) << c.text;
        EXPECT_EQ(decimal_sign(c.text), c.sign) << c.text;
    }
    for (const char *bad : {"", "-", ".", "e5", "1e", "1e+", "inf", "nan", "0x1p3", "1.2.3", " 1", "1 ", "--1"}) {
        DecimalForm f;
        EXPECT_FALSE(decimal_form(bad, f)) << "'" << bad << "'";
        EXPECT_EQ(decimal_sign(bad), -2) << "'" << bad << "'";
    }
}

TEST(DecimalText, MagnitudesCompareExactly) {
    struct Case {
        const char *text, *bound;
        bool below, at_most;
    } cases[] = {
        {"8", "8", false, true},           {"-8.000", "8", false, true},
        {"8.000000000000000000000000001", "8", false, false},
        {"7.99999999999999999999999999", "8", true, true},
        {"999999.9999", "1e6", true, true}, {"1000000", "1e6", false, true},
        {"1e-4800", "1e-4800", false, true}, {"9.99e-4801", "1e-4800", true, true},
        {"0", "1e-4800", true, true},       {"12", "123", true, true},
        {"2", "123", true, true},           {"124", "123", false, false},
        {"x", "8", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(magnitude_below(c.text, c.bound), c.below) << c.text << " " << c.bound;
        EXPECT_EQ(magnitude_at_most(c.text, c.bound), c.at_most) << c.text << " " << c.bound;
    }
}

TEST(DecimalText, DeepSquaresAreCheckedOnTheirTextAtOnce) {
    struct Case {
        const char *re, *im, *span;
        const char *problem;  // nullptr: a square within the bounds
    } cases[] = {
        {"-0.75", "0.1", "1e-30", nullptr},
        {"0", "0", "8", nullptr},
        {"1e-10000000", "-999999.99", "1e-100000", nullptr},
        {"0", "0", "9.99e-100001", "the span is too small"},
        {"x", "0", "1", "the centre must be two decimal numbers"},
        {"1e6", "0", "1", "the centre must lie within 1e6 of 0"},
        {"0", "-1e300000000", "1", "the centre must lie within 1e6 of 0"},
        {"0", "0", "0", "the span must be a decimal number above 0 and at most 8"},
        {"0", "0", "-1e-30", "the span must be a decimal number above 0 and at most 8"},
        {"0", "0", "8.0000000000000000000001", "the span must be a decimal number above 0 and at most 8"},
        {"0", "0", "1e300000000", "the span must be a decimal number above 0 and at most 8"},
        {"0", "0", "1e-10000000", "the span is too small"},
        {"0", "0", "1e-300000000", "the span is too small"},
        {"0", "0", "1e-99999999999999999999999", "the span is too small"},
    };
    for (const Case &c : cases) {
        const char *problem = deep_square_problem(c.re, c.im, c.span);
        if (c.problem == nullptr) {
            EXPECT_EQ(problem, nullptr) << c.span << ": " << problem;
        } else {
            ASSERT_NE(problem, nullptr) << c.re << " " << c.im << " " << c.span;
            EXPECT_EQ(std::string(problem).find(c.problem), 0u) << c.span << ": " << problem;
        }
    }
}

}  // namespace
