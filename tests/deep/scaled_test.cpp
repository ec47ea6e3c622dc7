// The 80-bit pass with scaled deltas (deep/scaled_point.h): below the range
// of long double every count is the plain MPFR iteration's, at the working
// precision and at 1,024 bits more; where the plain 80-bit deltas work too,
// both give the same orbit, operation for operation (the same count and the
// same escape value at every point).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "deep/bilinear.h"
#include "deep/decimal.h"
#include "deep/deep.h"
#include "deep/fine.h"
#include "deep/mpfr_array.h"
#include "deep/mpfr_value.h"
#include "deep/quad_lanes.h"
#include "deep/reference.h"
#include "deep/scaled_point.h"
#include "engine/workers.h"
#include "plain/plain_iteration.h"

namespace {

// Beside the preperiodic point i, a square of 1e-5000: its spacing is below
// the smallest normal long double (about 3.4e-4932), so that plain 80-bit
// deltas would all be 0; counts of 13,291 ... 13,315, some past the
// reference's own 13,294 (those rebase at its end).
DeepSquare filament_5000(void) {
    return DeepSquare{"1.234567e-5001", "1." + std::string(5000, '0') + "7654321", "1e-5000", 14000, 0};
}

TEST(ScaledDeltas, CountsBelowTheRangeOfLongDoubleAreThoseOfPlainMpfr) {
    const DeepSquare square = filament_5000();
    const int size = 7;
    set_worker_threads(4);
    DeepOptions options;
    DeepPicture picture;
    std::string error;
    ASSERT_TRUE(deep_render(square, size, options, picture, error)) << error;
    EXPECT_EQ(picture.method, DEEP_BILINEAR);
    EXPECT_EQ(picture.doubtful_points, 0);
    long bits = deep_precision(square, size);
    std::vector<int32_t> plain = plain_grid(square, size, bits, 4);
    std::vector<int32_t> more = plain_grid(square, size, bits + 1024, 4);
    EXPECT_EQ(picture.counts, plain);
    EXPECT_EQ(picture.counts, more);
    int32_t low = plain[0], high = plain[0];
    for (int32_t c : plain) {
        low = std::min(low, c);
        high = std::max(high, c);
    }
    EXPECT_GT(high, picture.reference_length) << "no point went past the reference's end";
    EXPECT_LT(low, high);
}

// The same square with every point left to the passes after the first
// (ORX_DEEP_FIRST=narrow leaves every row of the first pass to them): below
// the range the four doubles take them all, with their start read in the
// spacing's units, and settle them.
// The square rendered with every point left to the passes after the first
// (ORX_DEEP_FIRST=narrow).
DeepPicture left_to_the_passes_after_the_first(const DeepSquare &square, int size) {
    setenv("ORX_DEEP_FIRST", "narrow", 1);
    DeepOptions options;
    DeepPicture picture;
    std::string error;
    bool rendered = deep_render(square, size, options, picture, error);
    unsetenv("ORX_DEEP_FIRST");
    EXPECT_TRUE(rendered) << error;
    return picture;
}

TEST(ScaledDeltas, ThePassesAfterTheFirstBelowTheRangeGiveThePlainCounts) {
    const DeepSquare square = filament_5000();
    const int size = 7;
    set_worker_threads(4);
    const std::vector<int32_t> plain = plain_grid(square, size, deep_precision(square, size), 4);
    DeepPicture picture = left_to_the_passes_after_the_first(square, size);
    EXPECT_EQ(picture.pair_points, size * size);
    EXPECT_EQ(picture.fine_points, 0);
    EXPECT_EQ(picture.round_points, 0);
    EXPECT_EQ(picture.doubtful_points, 0);
    EXPECT_EQ(picture.counts, plain);
}

// Beside the minibrot of 1e-10000 (the centre of minibrot_10000 in
// tests/deep/locations.txt, a span of 1e-8000): the orbits pass near 0 at
// the minibrot's period, 13,289, where the 80-bit pass leaves the centre in
// doubt. With ORX_DEEP_FIRST=narrow, which leaves every point to the
// passes after the first, four doubles (whose W falls below the range of
// double at such a return) and the fine pass settle all the others before
// the rounds, as the plain iteration counts them. The centre is the nucleus
// to 10,000 digits, more than the working precision holds: its count hangs
// on them (the plain iteration at the working precision and at 1,024 bits
// more disagree), and it must be left unsettled.
TEST(ScaledDeltas, BesideAMinibrotThePassesAfterTheFirstSettleWhatTheyCan) {
    const int size = 3;
    DeepSquare square{"", "", "1e-8000", 40000, 0};
    std::ifstream in(ORX_SOURCE_DIR "/tests/deep/locations.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string row;
        fields >> row;
        if (row == "minibrot_10000")
            fields >> row >> square.re >> square.im;
    }
    ASSERT_FALSE(square.re.empty());
    set_worker_threads(4);
    long bits = deep_precision(square, size);
    const std::vector<int32_t> plain = plain_grid(square, size, bits, 4);
    const std::vector<int32_t> more = plain_grid(square, size, bits + 1024, 4);
    long unsettled = 0;
    for (size_t k = 0; k < plain.size(); ++k)
        unsettled += plain[k] != more[k];
    EXPECT_EQ(unsettled, 1);
    DeepPicture picture = left_to_the_passes_after_the_first(square, size);
    ASSERT_EQ(picture.counts.size(), plain.size());
    for (size_t k = 0; k < plain.size(); ++k)
        if (plain[k] == more[k])
            EXPECT_EQ(picture.counts[k], plain[k]) << "point " << k;
        else
            EXPECT_TRUE(picture.doubtful[k]) << "point " << k;
    EXPECT_EQ(picture.doubtful_points, unsettled);
    EXPECT_EQ(picture.pair_points, size * size);
    EXPECT_GE(picture.fine_points, 1);
    EXPECT_EQ(picture.round_points, unsettled);
}

// Centres and spans from 1e-20 to 1e-1000 (tests/deep/locations.txt): the
// reference's orbit, every point of a size x size grid perturbed against it
// in plain 80-bit deltas and in scaled ones, with and without the bilinear
// steps, with the smooth value, which reads the escaping W.
struct Square {
    std::string name, re, im, span;
    int32_t depth;
};

TEST(ScaledDeltas, GiveThePlainDeltasOrbitWhereBothWork) {
    const Square squares[] = {
        {"seahorse", "-0.770655817618526725499715403916445310983363015", "0.100110069237678159225228471246316175324864162",
         "1e-20", 17000},
        {"elephant", "0.275110192896526788982794253448375204187596223620167146763821659216782600708",
         "0.006150617756330387230156058344183669832428784629710363740127980118833891986", "1e-50", 3000},
        {"filament", "1.234567e-301", "1." + std::string(300, '0') + "7654321", "1e-300", 10000},
    };
    const int size = 15;
    for (const Square &s : squares) {
        DeepSquare square{s.re, s.im, s.span, s.depth, 0};
        long bits = deep_precision(square, size);
        Mpfr re(bits), im(bits), spacing(64);
        ASSERT_TRUE(decimal_to_mpfr(s.re.c_str(), re) && decimal_to_mpfr(s.im.c_str(), im) &&
                    decimal_to_mpfr(s.span.c_str(), spacing));
        mpfr_div_ui(spacing, spacing, size - 1, MPFR_RNDN);
        ReferenceOrbit orbit{};
        ASSERT_TRUE(compute_reference(re, im, s.depth, orbit, nullptr));
        PointWork plain{&orbit, nullptr, mpfr_get_ld(re, MPFR_RNDN), mpfr_get_ld(im, MPFR_RNDN), 0.0L, 0.0L,
                        s.depth, true};
        PointWork scaled = plain;
        long exponent = 0;
        long double half = mpfr_get_ld(spacing, MPFR_RNDN) / 2;
        long double half_scaled = mpfr_get_ld_2exp(&exponent, spacing, MPFR_RNDN) / 2;
        ScaledWork units{exponent};
        EXPECT_TRUE(orbit.tiny.empty()) << s.name;
        scaled.scaled = &units;
        // The table of the plain pass, and the same built with dc_max in
        // the scaled units.
        BilinearTable table, table_scaled;
        build_bilinear(orbit, half * 2 * (size - 1) * 0.7072L, table);
        build_bilinear(orbit, half_scaled * 2 * (size - 1) * 0.7072L, table_scaled, exponent);
        for (bool bilinear : {false, true}) {
            plain.bilinear = bilinear ? &table : nullptr;
            scaled.bilinear = bilinear ? &table_scaled : nullptr;
            long rebased = 0, doubtful = 0;
            for (int j = 0; j < size; ++j)
                for (int i = 0; i < size; ++i) {
                    long double k_re = 2 * i - (size - 1), k_im = (size - 1) - 2 * j;
                    PointResult a = perturbed_point(plain, k_re * half, k_im * half);
                    PointResult b = scaled_point(scaled, k_re * half_scaled, k_im * half_scaled);
                    EXPECT_EQ(a.count, b.count) << s.name << " point " << i << ", " << j << " " << bilinear;
                    EXPECT_EQ(a.smooth, b.smooth) << s.name << " point " << i << ", " << j << " " << bilinear;
                    rebased += a.count > orbit.length;
                    doubtful += b.doubtful;
                }
            std::printf("  %s%s: %ld of %d points past the reference's end, %ld in doubt\n", s.name.c_str(),
                        bilinear ? " bilinear" : "", rebased, size * size, doubtful);
        }
    }
}

// Four doubles and the fine pass with their starts, c's error and bounds in
// the spacing's units, as below the range of long double, and in plain
// values, where both work (a chaotic square of 1e-20 and one of 1e-300):
// every point the same count and the same verdict.
TEST(ScaledDeltas, FourDoublesAndTheFinePassInUnitsGiveThePlainResults) {
    const Square squares[] = {
        {"seahorse", "-0.770655817618526725499715403916445310983363015", "0.100110069237678159225228471246316175324864162",
         "1e-20", 17000},
        {"filament", "1.234567e-301", "1." + std::string(300, '0') + "7654321", "1e-300", 10000},
    };
    const int size = 7;
    for (const Square &q : squares) {
        DeepSquare square{q.re, q.im, q.span, q.depth, 0};
        long bits = deep_precision(square, size) + 256;
        Mpfr re(bits), im(bits), half(bits);
        ASSERT_TRUE(decimal_to_mpfr(q.re.c_str(), re) && decimal_to_mpfr(q.im.c_str(), im) &&
                    decimal_to_mpfr(q.span.c_str(), half));
        mpfr_div_ui(half, half, 2 * (size - 1), MPFR_RNDN);
        ReferenceOrbit orbit{};
        ASSERT_TRUE(compute_reference(re, im, q.depth, orbit, nullptr, true, FINE_BITS));
        QuadReference quad;
        quad_reference(orbit, quad);
        long E = 0;
        long double half_E = mpfr_get_ld_2exp(&E, half, MPFR_RNDN);
        FineStart plain_start, unit_start;
        build_fine_start(orbit, mpfr_get_ld(half, MPFR_RNDN), plain_start);
        build_fine_start(orbit, half_E, unit_start, E);
        PointWork plain{&orbit, nullptr, mpfr_get_ld(re, MPFR_RNDN), mpfr_get_ld(im, MPFR_RNDN), 0.0L, 0.0L,
                        q.depth, false};
        plain.c_error = c_error_for(bits, bits, std::fabs(plain.centre_re) + std::fabs(plain.centre_im));
        PointWork in_units = plain;
        ScaledWork units{E};
        in_units.scaled = &units;
        in_units.c_error = c_error_for(bits, bits, std::fabs(plain.centre_re) + std::fabs(plain.centre_im), E);
        MpfrArray dc_re, dc_im;
        dc_re.reset(FINE_BITS, size * size);
        dc_im.reset(FINE_BITS, size * size);
        Mpfr d(FINE_BITS);
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i) {
                mpfr_mul_si(d, half, 2 * i - (size - 1), MPFR_RNDN);
                dc_re.push(d);
                mpfr_mul_si(d, half, (size - 1) - 2 * j, MPFR_RNDN);
                dc_im.push(d);
            }
        std::vector<PointResult> a(size * size), b(size * size);
        quad_points(QuadWork{&plain, &quad, &plain_start}, dc_re, dc_im, a.size(), a.data());
        quad_points(QuadWork{&in_units, &quad, &unit_start}, dc_re, dc_im, b.size(), b.data());
        long doubtful = 0;
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].count, b[k].count) << q.name << " four doubles, point " << k;
            EXPECT_EQ(a[k].doubtful, b[k].doubtful) << q.name << " four doubles, point " << k;
            FineScratch s;
            mpfr_set(s.dc_re, dc_re[k], MPFR_RNDN);
            mpfr_set(s.dc_im, dc_im[k], MPFR_RNDN);
            PointResult f = fine_point(plain, plain_start, s);
            mpfr_set(s.dc_re, dc_re[k], MPFR_RNDN);
            mpfr_set(s.dc_im, dc_im[k], MPFR_RNDN);
            PointResult g = fine_point(in_units, unit_start, s);
            EXPECT_EQ(f.count, g.count) << q.name << " fine, point " << k;
            EXPECT_EQ(f.doubtful, g.doubtful) << q.name << " fine, point " << k;
            doubtful += a[k].doubtful + f.doubtful;
        }
        std::printf("  %s: %ld of %d verdicts in doubt\n", q.name.c_str(), doubtful, 2 * size * size);
    }
}

// A reference iteration below the range of long double (the square's
// centre on the nucleus of period 3, to far more places than 80-bit holds:
// Z(3) is about 1e-5500) is kept as significands of a power of two, and
// the points' W are taken with it; they all lie in the period-3 bulb and
// never escape.
TEST(ScaledDeltas, AReferenceThatComesNearZeroKeepsItsTinyValues) {
    const int size = 5;
    Mpfr c(20000), z(20000), d(20000), t(20000);
    // Newton's method on z_3(c) = 0 from -1.75, on the real line.
    mpfr_set_d(c, -1.75, MPFR_RNDN);
    for (int k = 0; k < 20; ++k) {
        mpfr_set_zero(z, 1);
        mpfr_set_zero(d, 1);
        for (int n = 0; n < 3; ++n) {
            mpfr_mul(d, d, z, MPFR_RNDN);  // d := 2 z d + 1
            mpfr_mul_2ui(d, d, 1, MPFR_RNDN);
            mpfr_add_ui(d, d, 1, MPFR_RNDN);
            mpfr_sqr(z, z, MPFR_RNDN);  // z := z^2 + c
            mpfr_add(z, z, c, MPFR_RNDN);
        }
        mpfr_div(t, z, d, MPFR_RNDN);
        mpfr_sub(c, c, t, MPFR_RNDN);
    }
    DeepSquare square{mpfr_to_decimal(c), "0", "1e-5500", 3000, 0};
    square.re = square.re.substr(0, 6010);  // the nucleus to about 1e-6000
    set_worker_threads(2);
    DeepOptions options;
    DeepPicture picture;
    std::string error;
    ASSERT_TRUE(deep_render(square, size, options, picture, error)) << error;
    Mpfr c_re(deep_precision(square, size)), c_im(64);
    ASSERT_TRUE(decimal_to_mpfr(square.re.c_str(), c_re));
    mpfr_set_zero(c_im, 1);
    ReferenceOrbit orbit{};
    ASSERT_TRUE(compute_reference(c_re, c_im, square.depth, orbit, nullptr));
    ASSERT_FALSE(orbit.tiny.empty());
    EXPECT_EQ(orbit.tiny[0].m, 3);
    EXPECT_EQ(orbit.tiny[1].m, 6);
    EXPECT_EQ(picture.counts, std::vector<int32_t>(size * size, square.depth + 1));
    EXPECT_EQ(picture.doubtful_points, 0);
}

}  // namespace
