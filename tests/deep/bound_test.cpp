// The error bounds the perturbed orbits carry, checked step by step along
// chaotic orbits: at every step, |W computed - W| <= the bound (plus the
// rounding of W = Z + z itself) in each arithmetic (80-bit with and without the
// bilinear steps, both pairs with their linear start, four doubles with the
// fine start and their own scale, MPFR at the fine pass's bits with its
// own), with W the orbit of the same c iterated in MPFR at 1,024 bits more,
// while the bound is below 2^-10 (past which the point is in doubt anyway).
#include <gtest/gtest.h>

#include <mpfr.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "deep/bilinear.h"
#include "deep/decimal.h"
#include "deep/deep.h"
#include "deep/fine.h"
#include "deep/mpfr_value.h"
#include "deep/point.h"
#include "deep/quad_lanes.h"
#include "deep/reference.h"
#include "deep/wide_start.h"
#include "grid_numbers.h"

namespace {

// The seahorse square at 1e-20: orbits of 17,000 steps whose errors grow by
// many orders of magnitude.
const DeepSquare seahorse{"-0.770655817618526725499715403916445310983363015",
                          "0.100110069237678159225228471246316175324864162", "1e-20", 17000, 0};
constexpr int SIZE = 15;
constexpr long MORE_BITS = 1024;

// The true orbit of c, advanced to the step the trace reports, and what was
// found.
struct Truth {
    explicit Truth(long bits) : c_re(bits), c_im(bits), re(bits), im(bits), re2(bits), im2(bits), t(bits), diff(bits) {}
    Mpfr c_re, c_im, re, im, re2, im2, t, diff;
    long double margin = 0;  // what the sum W = Z + z and Z's rounding add to z's bound
    long n = 0;
    long checked = 0, violations = 0;
    long double largest_error = 0, smallest_error = std::numeric_limits<long double>::infinity(), worst_ratio = 0;

    void step() {
        mpfr_sqr(re2, re, MPFR_RNDN);
        mpfr_sqr(im2, im, MPFR_RNDN);
        mpfr_mul(im, re, im, MPFR_RNDN);
        mpfr_mul_2ui(im, im, 1, MPFR_RNDN);
        mpfr_add(im, im, c_im, MPFR_RNDN);
        mpfr_sub(re, re2, im2, MPFR_RNDN);
        mpfr_add(re, re, c_re, MPFR_RNDN);
        ++n;
    }
    long double distance(mpfr_srcptr exact, mpfr_srcptr computed) {
        mpfr_sub(diff, exact, computed, MPFR_RNDN);
        return std::fabs(mpfr_get_ld(diff, MPFR_RNDN));
    }
    long double distance(mpfr_srcptr exact, Wide computed) {
        mpfr_set_ld(t, computed.hi, MPFR_RNDN);
        mpfr_sub(diff, exact, t, MPFR_RNDN);
        mpfr_set_ld(t, computed.lo, MPFR_RNDN);
        mpfr_sub(diff, diff, t, MPFR_RNDN);
        return std::fabs(mpfr_get_ld(diff, MPFR_RNDN));
    }
    long double distance(mpfr_srcptr exact, const double *parts) {
        mpfr_set(diff, exact, MPFR_RNDN);
        for (int j = 0; j < 4; ++j)
            mpfr_sub_d(diff, diff, parts[j], MPFR_RNDN);
        return std::fabs(mpfr_get_ld(diff, MPFR_RNDN));
    }
};

// The fine pass's reference of a centre at FINE_MORE bits above the
// numbers' (the centre is given at those bits), kept at FINE_BITS, with its
// linear start down to `half` and its four doubles.
struct FineReference {
    ReferenceOrbit orbit;
    FineStart start;
    QuadReference quad;
};

void fine_reference_of(mpfr_srcptr centre_re, mpfr_srcptr centre_im, int32_t depth, long double half,
                       FineReference &f) {
    compute_reference(centre_re, centre_im, depth, f.orbit, nullptr, false, FINE_BITS);
    build_fine_start(f.orbit, half, f.start);
    quad_reference(f.orbit, f.quad);
}

void check_off(Truth &truth, long double off, long double error) {
    ++truth.checked;
    truth.largest_error = std::max(truth.largest_error, error);
    truth.smallest_error = std::min(truth.smallest_error, error);
    long double allowed = error + truth.margin;
    truth.worst_ratio = std::max(truth.worst_ratio, off / allowed);
    truth.violations += off > allowed;
}

template <class W>
void check_step(void *context, long n, W w_re, W w_im, long double error) {
    Truth &truth = *static_cast<Truth *>(context);
    while (truth.n < n)
        truth.step();
    if (error <= 0x1p-10L)
        check_off(truth, truth.distance(truth.re, w_re) + truth.distance(truth.im, w_im), error);
}

// The arithmetics of the passes, as the test names them.
enum Arithmetic { LONG80, LONG80_DOUBLE_BOUND, LONG80_BILINEAR, PAIRS_OF_DOUBLES, PAIRS_OF_80, FINE, QUAD };

class Bound : public testing::TestWithParam<Arithmetic> {
protected:
    static void SetUpTestSuite() {
        bits = deep_precision(seahorse, SIZE);
        Mpfr re(bits), im(bits), span(bits);
        decimal_to_mpfr(seahorse.re.c_str(), re);
        decimal_to_mpfr(seahorse.im.c_str(), im);
        decimal_to_mpfr(seahorse.span.c_str(), span);
        centre_re = new Mpfr(bits + 64);
        centre_im = new Mpfr(bits + 64);
        mpfr_set(*centre_re, re, MPFR_RNDN);
        mpfr_set(*centre_im, im, MPFR_RNDN);
        half = mpfr_get_ld(span, MPFR_RNDN) / (2 * (SIZE - 1));
        // The first pass's reference at the numbers' bits; the pairs' at 64
        // more, with its low parts.
        compute_reference(re, im, seahorse.depth, first, nullptr);
        compute_reference(*centre_re, *centre_im, seahorse.depth, again, nullptr, true);
        narrow_orbit(again);
        build_wide_start(again, half, start);
        build_bilinear(first, 2 * half * (SIZE - 1) * 0.7072L, table);
        // The fine pass's reference of the same c.
        Mpfr fine_re(bits + 256), fine_im(bits + 256);
        mpfr_set(fine_re, *centre_re, MPFR_RNDN);
        mpfr_set(fine_im, *centre_im, MPFR_RNDN);
        fine_reference_of(fine_re, fine_im, seahorse.depth, half, fine);
    }
    static void TearDownTestSuite() {
        delete centre_re;
        delete centre_im;
    }
    // The point's bound traced against the truth at every step.
    static void trace(Arithmetic arithmetic, PointWork &work, Wide dc_re, Wide dc_im, Truth &truth) {
        static const PointKind kinds[] = {POINT_80, POINT_80_DOUBLE_BOUND, POINT_80, POINT_NARROW, POINT_WIDE};
        if (arithmetic < FINE) {
            traced_point(work, kinds[arithmetic], dc_re, dc_im, OrbitTrace{check_step<Wide>, &truth});
            return;
        }
        FineScratch s;
        mpfr_set_ld(s.dc_re, dc_re.hi, MPFR_RNDN);
        mpfr_set_ld(s.dc_im, dc_im.hi, MPFR_RNDN);
        if (arithmetic == QUAD) {
            QuadWork quad{&work, &fine.quad, &fine.start};
            traced_quad_point(quad, s.dc_re, s.dc_im, QuadTrace{check_step<const double *>, &truth});
            return;
        }
        FineTrace fine_trace{check_step<mpfr_srcptr>, &truth};
        fine_point(work, fine.start, s, &fine_trace);
    }
    static long bits;
    static Mpfr *centre_re, *centre_im;
    static long double half;
    static ReferenceOrbit first, again;
    static FineReference fine;
    static WideStart start;  // the pairs' linear start, as the pair passes take it
    static BilinearTable table;
};

long Bound::bits;
Mpfr *Bound::centre_re, *Bound::centre_im;
long double Bound::half;
ReferenceOrbit Bound::first, Bound::again;
FineReference Bound::fine;
WideStart Bound::start;
BilinearTable Bound::table;

TEST_P(Bound, HoldsAtEveryStepOfChaoticOrbits) {
    Arithmetic arithmetic = GetParam();
    bool pair = arithmetic == PAIRS_OF_DOUBLES || arithmetic == PAIRS_OF_80;
    bool fine_reference = arithmetic == FINE || arithmetic == QUAD;
    const ReferenceOrbit &orbit = fine_reference ? fine.orbit : pair ? again : first;
    long reference_bits = fine_reference ? bits + 256 : pair ? bits + 64 : bits;
    PointWork work{&orbit, nullptr, orbit.re[0], orbit.im[0], 0.0L, 0.0L, seahorse.depth, false};
    work.centre_re = mpfr_get_ld(*centre_re, MPFR_RNDN);
    work.centre_im = mpfr_get_ld(*centre_im, MPFR_RNDN);
    work.c_error = c_error_for(reference_bits, reference_bits, std::fabs(work.centre_re) + std::fabs(work.centre_im));
    if (pair)
        work.start = &start;
    if (arithmetic == LONG80_BILINEAR)
        work.bilinear = &table;
    // 80-bit: the escape tests' margin, which covers the sum; pairs and
    // the fine pass and four doubles: a few of their roundings of |W| < 2
    // (docs/deep_numerics.md).
    const long double margins[] = {ESCAPE_MARGIN, ESCAPE_MARGIN, ESCAPE_MARGIN, 0x1p-97L, 0x1p-121L, 0x1p-313L, 0x1p-193L};
    long checked = 0, chaotic = 0;
    for (int i = 0; i < SIZE; i += 2)
        for (int j = 1; j < SIZE; j += 3) {
            // dc as the kind computes it; c = the reference's C + dc exactly.
            Wide dc_re{static_cast<long double>(2 * i - (SIZE - 1)) * half, 0};
            Wide dc_im{static_cast<long double>((SIZE - 1) - 2 * j) * half, 0};
            Truth truth(bits + MORE_BITS);
            truth.margin = margins[arithmetic];
            mpfr_set_ld(truth.t, dc_re.hi, MPFR_RNDN);
            mpfr_add(truth.c_re, *centre_re, truth.t, MPFR_RNDN);
            mpfr_set_ld(truth.t, dc_im.hi, MPFR_RNDN);
            mpfr_add(truth.c_im, *centre_im, truth.t, MPFR_RNDN);
            mpfr_set_zero(truth.re, 1);
            mpfr_set_zero(truth.im, 1);
            trace(arithmetic, work, dc_re, dc_im, truth);
            EXPECT_EQ(truth.violations, 0) << "point (" << i << ", " << j << "), worst |off| / bound "
                                           << static_cast<double>(truth.worst_ratio);
            checked += truth.checked;
            chaotic += truth.largest_error > 1e6L * work.c_error;
        }
    // The check saw long orbits whose bound grew by orders of magnitude.
    EXPECT_GT(checked, 10000);
    EXPECT_GT(chaotic, 0);
}

std::string arithmetic_name(const testing::TestParamInfo<Arithmetic> &info) {
    static const char *const names[] = {"Long80", "Long80DoubleBound", "Long80Bilinear", "PairsOfDoubles", "PairsOf80",
                                        "Fine", "FourDoubles"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EachArithmetic, Bound,
                         testing::Values(LONG80, LONG80_DOUBLE_BOUND, LONG80_BILINEAR, PAIRS_OF_DOUBLES, PAIRS_OF_80, FINE,
                                         QUAD),
                         arithmetic_name);

}  // namespace

namespace {

// A row of tests/deep/locations.txt.
DeepSquare location(const std::string &name) {
    std::ifstream in(ORX_SOURCE_DIR "/tests/deep/locations.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string row, kind;
        DeepSquare square;
        fields >> row >> kind >> square.re >> square.im >> square.span >> square.depth;
        if (fields && row == name)
            return square;
    }
    ADD_FAILURE() << "no location " << name;
    return DeepSquare{};
}

// Four doubles where the deltas are far below the range of double (the
// seahorse square at 1e-300: dc about 2^-997), each orbit at a scale of its
// own and its bound in the same units, checked unscaled against the truth at
// every step of orbits of up to 184,000 steps: after the fine start, as the
// pass takes them, and from z = dc without it, where z and the bound stay
// below the range of double for most of the orbit.
TEST(Bound, FourDoublesHoldBelowTheRangeOfDouble) {
    constexpr int SIZE_300 = 9;
    DeepSquare square = location("seahorse_300");
    square.precision = 0;
    long bits = deep_precision(square, SIZE_300);
    Mpfr re(bits), im(bits), span(bits), centre_re(bits + 256), centre_im(bits + 256);
    ASSERT_TRUE(decimal_to_mpfr(square.re.c_str(), re));
    ASSERT_TRUE(decimal_to_mpfr(square.im.c_str(), im));
    ASSERT_TRUE(decimal_to_mpfr(square.span.c_str(), span));
    mpfr_set(centre_re, re, MPFR_RNDN);
    mpfr_set(centre_im, im, MPFR_RNDN);
    long double half = mpfr_get_ld(span, MPFR_RNDN) / (2 * (SIZE_300 - 1));
    FineReference fine;
    fine_reference_of(centre_re, centre_im, square.depth, half, fine);
    FineStart none;  // reaches no |dc|: every orbit starts at z(1) = dc
    build_fine_start(fine.orbit, std::numeric_limits<long double>::infinity(), none);
    PointWork work{&fine.orbit, nullptr, mpfr_get_ld(centre_re, MPFR_RNDN), mpfr_get_ld(centre_im, MPFR_RNDN),
                   0.0L, 0.0L, square.depth, false};
    work.c_error = c_error_for(bits + 256, bits + 256, std::fabs(work.centre_re) + std::fabs(work.centre_im));
    for (const FineStart *start : {&fine.start, &none}) {
        QuadWork quad{&work, &fine.quad, start};
        long chaotic = 0;
        long double smallest = std::numeric_limits<long double>::infinity();
        for (int i : {0, 8})
            for (int j : {2, 7}) {
                Mpfr dc_re(FINE_BITS), dc_im(FINE_BITS);
                mpfr_set_ld(dc_re, static_cast<long double>(2 * i - (SIZE_300 - 1)) * half, MPFR_RNDN);
                mpfr_set_ld(dc_im, static_cast<long double>((SIZE_300 - 1) - 2 * j) * half, MPFR_RNDN);
                Truth truth(bits + 256 + MORE_BITS);
                truth.margin = 0x1p-193L;
                mpfr_add(truth.c_re, centre_re, dc_re, MPFR_RNDN);
                mpfr_add(truth.c_im, centre_im, dc_im, MPFR_RNDN);
                mpfr_set_zero(truth.re, 1);
                mpfr_set_zero(truth.im, 1);
                traced_quad_point(quad, dc_re, dc_im, QuadTrace{check_step<const double *>, &truth});
                EXPECT_EQ(truth.violations, 0) << "point (" << i << ", " << j << "), worst |off| / bound "
                                               << static_cast<double>(truth.worst_ratio);
                EXPECT_GT(truth.checked, 1000) << "point (" << i << ", " << j << ")";
                chaotic += truth.largest_error > 1e6L * work.c_error;
                smallest = std::min(smallest, truth.smallest_error);
            }
        EXPECT_GT(chaotic, 0);
        // Without the start the bound was carried where double has no numbers.
        if (start == &none) {
            EXPECT_LT(smallest, 1e-308L);
        }
    }
}

}  // namespace

namespace {

// The count of the true orbit of truth.c from z = 0 (truth.re, truth.im at
// 0), up to depth + 1.
int32_t true_count(Truth &truth, int32_t depth) {
    Mpfr w2(mpfr_get_prec(truth.re));
    for (;;) {
        mpfr_sqr(truth.re2, truth.re, MPFR_RNDN);
        mpfr_sqr(truth.im2, truth.im, MPFR_RNDN);
        mpfr_add(w2, truth.re2, truth.im2, MPFR_RNDN);
        if (truth.n > depth || mpfr_cmp_ui(w2, 4) >= 0)
            return static_cast<int32_t>(truth.n);
        truth.step();
    }
}

// Beside the period-58,032 nucleus of 1e-300 (inside_300) the orbits come
// back within about 1e-150 of 0 once a period and rebase there: the
// rebase's charge, relative to |W| + |Z|, keeps escaping points of 600,000
// steps sure in the fine pass (an absolute charge of two roundings,
// squared at the next step and grown by the next period, left two of these
// three in doubt there and in the pairs of long doubles), and each sure
// count of every pass (80-bit, both pairs, fine) is that of the same c
// iterated in MPFR at 1,024 bits more.
TEST(Bound, RebasesNearZeroBesideADeepMinibrotKeepCountsSure) {
    constexpr int SIZE_300 = 11;
    DeepSquare square = location("inside_300");
    long bits = deep_precision(square, SIZE_300);
    GridNumbers g(bits);
    ASSERT_TRUE(read_grid_numbers(square, SIZE_300, g));
    long double half = mpfr_get_ld(g.half, MPFR_RNDN);
    ReferenceOrbit first, again;
    compute_reference(g.re, g.im, square.depth, first, nullptr);
    Mpfr again_re(bits + 64), again_im(bits + 64), fine_re(bits + 256), fine_im(bits + 256);
    mpfr_set(again_re, g.re, MPFR_RNDN);
    mpfr_set(again_im, g.im, MPFR_RNDN);
    mpfr_set(fine_re, g.re, MPFR_RNDN);
    mpfr_set(fine_im, g.im, MPFR_RNDN);
    compute_reference(again_re, again_im, square.depth, again, nullptr, true);
    narrow_orbit(again);
    WideStart start;
    build_wide_start(again, half, start);
    FineReference fine;
    fine_reference_of(fine_re, fine_im, square.depth, half, fine);
    long double centre_re = mpfr_get_ld(g.re, MPFR_RNDN), centre_im = mpfr_get_ld(g.im, MPFR_RNDN);
    auto work_of = [&](const ReferenceOrbit &orbit, long reference_bits) {
        PointWork work{&orbit, nullptr, centre_re, centre_im, 0.0L, 0.0L, square.depth, false};
        work.c_error = c_error_for(reference_bits, reference_bits, std::fabs(centre_re) + std::fabs(centre_im));
        return work;
    };
    PointWork work_80 = work_of(first, bits), work_pairs = work_of(again, bits + 64),
              work_fine = work_of(fine.orbit, bits + 256);
    work_pairs.start = &start;
    long sure_fine = 0, escaping = 0;
    const int is[] = {0, 5, 10};
    for (int i : is) {
        // dc exact in long double, so that every pass iterates the same c.
        Wide dc_re{static_cast<long double>(2 * i - (SIZE_300 - 1)) * half, 0};
        Wide dc_im{static_cast<long double>((SIZE_300 - 1) - 2) * half, 0};
        Truth truth(bits + MORE_BITS);
        mpfr_set_ld(truth.t, dc_re.hi, MPFR_RNDN);
        mpfr_add(truth.c_re, g.re, truth.t, MPFR_RNDN);
        mpfr_set_ld(truth.t, dc_im.hi, MPFR_RNDN);
        mpfr_add(truth.c_im, g.im, truth.t, MPFR_RNDN);
        mpfr_set_zero(truth.re, 1);
        mpfr_set_zero(truth.im, 1);
        int32_t count = true_count(truth, square.depth);
        escaping += count <= square.depth;
        FineScratch s;
        mpfr_set_ld(s.dc_re, dc_re.hi, MPFR_RNDN);
        mpfr_set_ld(s.dc_im, dc_im.hi, MPFR_RNDN);
        const PointResult results[] = {perturbed_point(work_80, dc_re.hi, dc_im.hi), narrow_point(work_pairs, dc_re, dc_im),
                                       wide_point(work_pairs, dc_re, dc_im), fine_point(work_fine, fine.start, s)};
        for (const PointResult &p : results)
            EXPECT_TRUE(p.doubtful || p.count == count)
                << "point " << i << ", pass " << (&p - results) << ": " << p.count << ", true " << count;
        sure_fine += !results[3].doubtful;
    }
    EXPECT_EQ(escaping, 3);
    EXPECT_EQ(sure_fine, 3);
}

}  // namespace
