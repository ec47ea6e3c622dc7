// Wide arithmetic (pairs of 80-bit numbers) and what it is for: its sums
// and products are within WIDE_ROUNDING of the exact ones, across the
// exponent range deep deltas live in; the linear start it begins an orbit
// with changes no count; points whose 80-bit perturbation gives the wrong
// count (a chaotic place in the seahorse valley at 1e-50) get the plain
// MPFR count from it, no longer in doubt, and from pairs of doubles the
// plain count or a doubt; pairs of doubles give up below their range; and
// the fine pass (deltas in MPFR at 320 bits) settles points 128 bits leave
// in doubt.
#include <gtest/gtest.h>

#include <mpfr.h>

#include <cmath>
#include <random>
#include <vector>

#include "deep/decimal.h"
#include "deep/exact_grid.h"
#include "deep/mpfr_value.h"
#include "deep/fine.h"
#include "deep/point.h"
#include "deep/reference.h"
#include "deep/wide.h"
#include "deep/wide_start.h"
#include "plain/plain_iteration.h"

namespace {

// |got - exact| / scale, got a pair, worked out in MPFR.
double relative_error(Wide got, mpfr_srcptr exact, long double scale) {
    Mpfr g(256), d(256);
    mpfr_set_ld(g, got.hi, MPFR_RNDN);
    mpfr_set_ld(d, got.lo, MPFR_RNDN);
    mpfr_add(g, g, d, MPFR_RNDN);
    mpfr_sub(g, g, exact, MPFR_RNDN);
    mpfr_abs(g, g, MPFR_RNDN);
    mpfr_set_ld(d, scale, MPFR_RNDN);
    mpfr_div(g, g, d, MPFR_RNDN);
    return mpfr_get_d(g, MPFR_RNDN);
}

// A pair of 128 random bits of size about 2^exponent, with its exact value.
Wide random_wide(std::mt19937_64 &bits, long exponent, mpfr_ptr exact) {
    Mpfr hi64(64), rest(mpfr_get_prec(exact));
    mpfr_set_ui(exact, static_cast<unsigned long>(bits() | 1UL << 63), MPFR_RNDN);
    mpfr_mul_2ui(exact, exact, 64, MPFR_RNDN);
    mpfr_add_ui(exact, exact, static_cast<unsigned long>(bits()), MPFR_RNDN);
    mpfr_mul_2si(exact, exact, exponent - 127, MPFR_RNDN);
    if (bits() & 1)
        mpfr_neg(exact, exact, MPFR_RNDN);
    return wide_of_mpfr(exact, hi64, rest);
}

TEST(Wide, SumsAndProductsAreWithinTheirRounding) {
    std::mt19937_64 bits(20261225);
    // Sizes as deep orbits have them: near 1, near 2^-1000, a delta near
    // 2^-15000 (1e-4500) with a value near 1, two near 2^-8000; with
    // cancelling sums among them (the signs are random).
    const long exponents[][2] = {{1, 1}, {0, -3}, {-1000, -1000}, {-15000, 1}, {1, -15000}, {-8000, -8000}, {-40, -100}};
    Mpfr a(128), b(128), exact(512);
    for (const auto &e : exponents)
        for (int k = 0; k < 200; ++k) {
            Wide x = random_wide(bits, e[0], a), y = random_wide(bits, e[1], b);
            long double size_x = std::fabs(x.hi), size_y = std::fabs(y.hi);
            mpfr_add(exact, a, b, MPFR_RNDN);
            EXPECT_LE(relative_error(x + y, exact, size_x + size_y), WIDE_ROUNDING) << e[0] << " " << e[1];
            mpfr_sub(exact, a, b, MPFR_RNDN);
            EXPECT_LE(relative_error(x - y, exact, size_x + size_y), WIDE_ROUNDING) << e[0] << " " << e[1];
            mpfr_mul(exact, a, b, MPFR_RNDN);
            EXPECT_LE(relative_error(x * y, exact, size_x * size_y), WIDE_ROUNDING) << e[0] << " " << e[1];
            EXPECT_LE(relative_error(factor(x) * factor(y), exact, size_x * size_y), WIDE_ROUNDING)
                << e[0] << " " << e[1];
        }
}

// The seahorse valley at a span of 1e-50, depth 41000: 16 % of the points
// of a 401-point picture are in doubt after the 80-bit pass there.
struct Chaotic : testing::Test {
    DeepSquare square{"-0.770655817618526725498796416477168266145127814013086385839549704583207227450",
                      "0.100110069237678159224135794593866187109810791035137029692729769780003937581",
                      "1e-50", 41000, 0};
    static constexpr int SIZE = 41;
    ReferenceOrbit orbit{};
    Mpfr half{deep_precision(square, SIZE)};  // half a spacing

    void SetUp() override {
        // The centre at the picture's precision, its orbit at 64 bits more,
        // as the passes after the first take it.
        long bits = deep_precision(square, SIZE);
        Mpfr re(bits), im(bits);
        ASSERT_TRUE(decimal_to_mpfr(square.re.c_str(), re));
        ASSERT_TRUE(decimal_to_mpfr(square.im.c_str(), im));
        ASSERT_TRUE(decimal_to_mpfr(square.span.c_str(), half));
        mpfr_div_ui(half, half, 2 * (SIZE - 1), MPFR_RNDN);
        mpfr_prec_round(re, bits + 64, MPFR_RNDN);
        mpfr_prec_round(im, bits + 64, MPFR_RNDN);
        compute_reference(re, im, square.depth, orbit, nullptr, true, FINE_BITS);
        narrow_orbit(orbit);
    }

    PointWork work(const WideStart *start) const {
        PointWork w{&orbit, nullptr, orbit.re[1], orbit.im[1], 0.0L, 0.0L, square.depth, false};
        w.start = start;
        return w;
    }
    // The exact grid point (i, j) less the centre, rounded at the precision
    // of re and im.
    void exact_delta(int i, int j, mpfr_ptr re, mpfr_ptr im) const {
        long bits = deep_precision(square, SIZE);
        Mpfr c_re(bits), c_im(bits), x(bits), y(bits);
        decimal_to_mpfr(square.re.c_str(), c_re);
        decimal_to_mpfr(square.im.c_str(), c_im);
        ExactGrid grid;
        ASSERT_TRUE(grid.set(square, SIZE, 1));
        grid.point(2 * i - (SIZE - 1), (SIZE - 1) - 2 * j, x, y);
        mpfr_sub(re, x, c_re, MPFR_RNDN);
        mpfr_sub(im, y, c_im, MPFR_RNDN);
    }
    // dc of grid point (i, j) as a pair.
    void delta(int i, int j, Wide &re, Wide &im) const {
        Mpfr hi64(64), rest(half.bits());
        Wide h = wide_of_mpfr(half, hi64, rest);
        re = h * wide_of(2 * i - (SIZE - 1));
        im = h * wide_of((SIZE - 1) - 2 * j);
    }
};

// Points of the 41-point grid whose 80-bit count differs from the plain
// one there while the plain count stays put when c moves by 1e-20 of the
// spacing.
TEST_F(Chaotic, WideArithmeticGivesThePlainCountWhere80BitsFail) {
    const std::vector<int> is = {7, 14, 17, 29, 1}, js = {1, 2, 3, 4, 5};
    std::vector<int32_t> plain = plain_counts(square, SIZE, is, js, 0, 4);
    WideStart start;
    build_wide_start(orbit, 0.0L, start);
    PointWork with_start = work(&start), eighty = work(nullptr);
    int confirmed = 0;
    for (size_t k = 0; k < is.size(); ++k) {
        Wide re, im;
        delta(is[k], js[k], re, im);
        PointResult p80 = perturbed_point(eighty, re.hi, im.hi);
        EXPECT_NE(p80.count, plain[k]) << is[k] << "," << js[k];
        EXPECT_TRUE(p80.doubtful) << "the 80-bit bound lets a wrong count through at " << is[k] << "," << js[k];
        PointResult wide = wide_point(with_start, re, im);
        EXPECT_EQ(wide.count, plain[k]) << is[k] << "," << js[k];
        EXPECT_FALSE(wide.doubtful) << is[k] << "," << js[k];
        // Pairs of doubles, 22 bits fewer: the plain count, or in doubt.
        PointResult narrow = narrow_point(with_start, re, im);
        if (!narrow.doubtful) {
            EXPECT_EQ(narrow.count, plain[k]) << is[k] << "," << js[k];
        }
        confirmed += !narrow.doubtful;
    }
    EXPECT_GT(confirmed, 0);
}

// A delta below the range pairs of doubles carry in full is not iterated in
// them: 1e-300 without the start that lifts it, and 1e-4000 with it.
TEST(Narrow, GivesUpBelowTheRangeOfDouble) {
    for (const char *span : {"1e-300", "1e-4000"}) {
        DeepSquare square{"-0.75", "0.1", span, 2000, 0};
        long bits = deep_precision(square, 3);
        Mpfr re(bits), im(bits);
        decimal_to_mpfr(square.re.c_str(), re);
        decimal_to_mpfr(square.im.c_str(), im);
        ReferenceOrbit orbit{};
        compute_reference(re, im, square.depth, orbit, nullptr, true);
        narrow_orbit(orbit);
        WideStart start;
        build_wide_start(orbit, 0.0L, start);
        PointWork work{&orbit, nullptr, -0.75L, 0.1L, 0.0L, 0.0L, square.depth, false};
        work.start = span[3] == '3' ? nullptr : &start;
        Wide dc = wide_of(std::stold(span) / 2);
        PointResult narrow = narrow_point(work, dc, dc), wide = wide_point(work, dc, dc);
        EXPECT_TRUE(narrow.doubtful) << span;
        EXPECT_FALSE(wide.doubtful) << span;
        EXPECT_LE(narrow.count, wide.count) << span;
    }
}

// Two points whose orbits even 128 bits cannot follow to a sure count: at
// 320 bits they come out sure, with the plain count of the same c (the
// exact grid point rounded at the working precision) iterated at 1,024
// more bits. (The exact decimal c has other counts here: the working
// precision is too few bits for these two points.)
TEST_F(Chaotic, TheFinePassSettlesWhatThePairsLeaveInDoubt) {
    const std::vector<int> is = {37, 39}, js = {17, 19};
    std::vector<int32_t> plain = plain_counts(square, SIZE, is, js, deep_precision(square, SIZE) + 1024, 4, deep_precision(square, SIZE));
    WideStart start;
    build_wide_start(orbit, 0.0L, start);
    FineStart fine_start;
    build_fine_start(orbit, 0.0L, fine_start);
    EXPECT_GT(fine_start.reach.size(), 1000u);
    PointWork with_start = work(&start);
    FineScratch scratch;
    for (size_t k = 0; k < is.size(); ++k) {
        Wide re, im;
        delta(is[k], js[k], re, im);
        EXPECT_TRUE(wide_point(with_start, re, im).doubtful) << is[k] << "," << js[k];
        exact_delta(is[k], js[k], scratch.dc_re, scratch.dc_im);
        PointResult fine = fine_point(with_start, fine_start, scratch);
        EXPECT_FALSE(fine.doubtful) << is[k] << "," << js[k];
        EXPECT_EQ(fine.count, plain[k]) << is[k] << "," << js[k];
    }
}

// The start takes thousands of iterations at once here and changes no count
// or doubt: across a row of the grid, with it and without.
TEST_F(Chaotic, TheLinearStartChangesNoCount) {
    WideStart start;
    build_wide_start(orbit, 0.0L, start);
    EXPECT_GT(start.reach.size(), 1000u);
    PointWork with_start = work(&start), without = work(nullptr);
    long skipped = 0;
    for (int i = 0; i < SIZE; i += 4) {
        Wide re, im;
        delta(i, 9, re, im);
        skipped += wide_start_at(start, std::fabs(re.hi) + std::fabs(im.hi));
        PointResult a = wide_point(with_start, re, im), b = wide_point(without, re, im);
        EXPECT_EQ(a.count, b.count) << i;
        EXPECT_EQ(a.doubtful, b.doubtful) << i;
    }
    EXPECT_GT(skipped, 11 * 1000);
}

}  // namespace
