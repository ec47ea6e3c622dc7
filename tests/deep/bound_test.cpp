// The error bounds the perturbed orbits carry, checked step by step along
// chaotic orbits: at every step, |W computed - W| <= the bound (plus the
// rounding of W = Z + z itself) in each arithmetic (80-bit with and without the
// bilinear steps, both pairs with their linear start, four doubles with the
// fine start and their own scale, MPFR at the fine pass's bits with its
// own), with W the orbit of the same c iterated in MPFR at 1,024 bits more,
// while the bound is below 2^-10 (past which the point is in doubt anyway).
#include <gtest/gtest.h>

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "deep/bilinear.h"
#include "deep/decimal.h"
#include "deep/deep.h"
#include "deep/fine.h"
#include "deep/mpfr_value.h"
#include "deep/point.h"
#include "deep/quad_lanes.h"
#include "deep/reference.h"
#include "deep/scaled_point.h"
#include "deep/wide_start.h"
#include "grid_numbers.h"

namespace {

// The seahorse square at 1e-20: orbits of 17,000 steps whose errors grow by
// many orders of magnitude.
const DeepSquare seahorse{"-0.770655817618526725499715403916445310983363015",
                          "0.100110069237678159225228471246316175324864162", "1e-20", 17000, 0};
constexpr int SIZE = 15;
constexpr long MORE_BITS = 1024;

// z := z^2 + c at the precision of z, re2 and im2 as scratch.
void step_orbit(mpfr_ptr re, mpfr_ptr im, mpfr_srcptr c_re, mpfr_srcptr c_im, mpfr_ptr re2, mpfr_ptr im2) {
    mpfr_sqr(re2, re, MPFR_RNDN);
    mpfr_sqr(im2, im, MPFR_RNDN);
    mpfr_mul(im, re, im, MPFR_RNDN);
    mpfr_mul_2ui(im, im, 1, MPFR_RNDN);
    mpfr_add(im, im, c_im, MPFR_RNDN);
    mpfr_sub(re, re2, im2, MPFR_RNDN);
    mpfr_add(re, re, c_re, MPFR_RNDN);
}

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
        step_orbit(re, im, c_re, c_im, re2, im2);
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
enum Arithmetic { LONG80, LONG80_DOUBLE_BOUND, LONG80_BILINEAR, PAIRS_OF_DOUBLES, PAIRS_OF_80, DOUBLES, FINE, QUAD };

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
        static const PointKind kinds[] = {POINT_80, POINT_80_DOUBLE_BOUND, POINT_80, POINT_NARROW, POINT_WIDE, POINT_DOUBLE};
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
    bool pair = arithmetic == PAIRS_OF_DOUBLES || arithmetic == PAIRS_OF_80 || arithmetic == DOUBLES;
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
    // 80-bit: the escape tests' margin, which covers the sum; pairs, plain
    // doubles, the fine pass and four doubles: a few of their roundings of
    // |W| < 2 (docs/deep_numerics.md).
    const long double margins[] = {ESCAPE_MARGIN, ESCAPE_MARGIN, ESCAPE_MARGIN, 0x1p-97L, 0x1p-121L,
                                   0x1p-49L,      0x1p-313L,     0x1p-193L};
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
    static const char *const names[] = {"Long80",    "Long80DoubleBound", "Long80Bilinear", "PairsOfDoubles",
                                        "PairsOf80", "PlainDoubles",      "Fine",           "FourDoubles"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EachArithmetic, Bound,
                         testing::Values(LONG80, LONG80_DOUBLE_BOUND, LONG80_BILINEAR, PAIRS_OF_DOUBLES, PAIRS_OF_80,
                                         DOUBLES, FINE, QUAD),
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

// Below the range of long double no W of four doubles or of 80-bit numbers
// holds the delta, so the check is on what the bound follows: V = Z(m) + z,
// the reference's exact orbit at iteration m (reset at each rebase) plus the
// delta z as the pass holds it, against the point's true orbit W(n), both
// at 1,024 bits more; |V - W| and the bound read in the bound's own units.
struct DeltaTruth : Truth {
    DeltaTruth(long bits) : Truth(bits), C_re(bits), C_im(bits), Z_re(bits), Z_im(bits), v(bits) {}
    Mpfr C_re, C_im, Z_re, Z_im, v;
    long m = 0, first = -1;  // the reference's iteration; the first step traced
    long top = std::numeric_limits<long>::min(), bottom = std::numeric_limits<long>::max();  // log2 of the bound

    void reference_to(long to) {
        if (to < m) {
            mpfr_set_zero(Z_re, 1);
            mpfr_set_zero(Z_im, 1);
            m = 0;
        }
        for (; m < to; ++m)
            step_orbit(Z_re, Z_im, C_re, C_im, re2, im2);
    }
    // |Z(m) + z - W| in units of 2^unit, z in z_re, z_im (clobbered).
    long double off(mpfr_ptr z, mpfr_srcptr Z, mpfr_srcptr w, long unit) {
        mpfr_add(v, z, Z, MPFR_RNDN);
        mpfr_sub(v, v, w, MPFR_RNDN);
        return std::fabs(mpfr_get_ld_in(v, unit));
    }
    void check(long at, long m_at, mpfr_ptr z_re, mpfr_ptr z_im, long double error, long unit) {
        if (first < 0)
            first = at;
        while (n < at)
            step();
        reference_to(m_at);
        if (!std::isfinite(error) || (error > 0 && std::ilogb(error) + unit >= -10))
            return;  // past DOUBT the point is in doubt anyway
        if (error > 0) {
            top = std::max(top, std::ilogb(error) + unit);
            bottom = std::min(bottom, std::ilogb(error) + unit);
        }
        check_off(*this, off(z_re, Z_re, re, unit) + off(z_im, Z_im, im, unit), error);
    }
};

void check_fine_delta(void *context, long n, long m, mpfr_srcptr z_re, mpfr_srcptr z_im, long double error,
                      long unit) {
    DeltaTruth &truth = *static_cast<DeltaTruth *>(context);
    Mpfr re(mpfr_get_prec(z_re)), im(mpfr_get_prec(z_im));
    mpfr_set(re, z_re, MPFR_RNDN);
    mpfr_set(im, z_im, MPFR_RNDN);
    truth.check(n, m, re, im, error, unit);
}

void check_quad_delta(void *context, long n, long m, const double *s_re, const double *s_im, long k, double error) {
    DeltaTruth &truth = *static_cast<DeltaTruth *>(context);
    Mpfr re(4096), im(4096);  // the four parts' sum, exactly
    mpfr_set_zero(re, 1);
    mpfr_set_zero(im, 1);
    for (int j = 0; j < 4; ++j) {
        mpfr_add_d(re, re, s_re[j], MPFR_RNDN);
        mpfr_add_d(im, im, s_im[j], MPFR_RNDN);
    }
    mpfr_mul_2si(re, re, -k, MPFR_RNDN);
    mpfr_mul_2si(im, im, -k, MPFR_RNDN);
    truth.check(n, m, re, im, error, -k);
}

// Below the range of long double, spacings about 1e-5000 and 1e-10000
// (tests/deep/locations.txt): beside the preperiodic point i (filament_5000,
// deltas from 2^-16600) four doubles and the fine pass, and beside the
// minibrot of 1e-10000 (deltas from 2^-33000, the orbits passing near 0 at
// the minibrot's period, 13,289) the fine pass, which takes over from four
// doubles where W itself falls below the range of double; the first from
// z(1) = dc (the start would take nearly all of those orbits at once), the
// second from the fine start read in the spacing's units. Against the truth
// at every step.
TEST(Bound, FourDoublesAndTheFinePassHoldBelowTheRangeOfLongDouble) {
    constexpr int SIZE_BELOW = 9;
    struct Case {
        const char *row;
        int32_t depth;
        std::vector<bool> quad;  // the arithmetics: four doubles (true), the fine pass
        bool start;
    };
    for (const Case &c :
         {Case{"filament_5000", 14000, {true, false}, false}, Case{"minibrot_10000", 16000, {false}, true}}) {
        DeepSquare square = location(c.row);
        square.precision = 0;
        square.depth = c.depth;
        long bits = deep_precision(square, SIZE_BELOW);
        Mpfr re(bits), im(bits), span(bits), centre_re(bits + 256), centre_im(bits + 256), half(bits);
        ASSERT_TRUE(decimal_to_mpfr(square.re.c_str(), re));
        ASSERT_TRUE(decimal_to_mpfr(square.im.c_str(), im));
        ASSERT_TRUE(decimal_to_mpfr(square.span.c_str(), span));
        mpfr_set(centre_re, re, MPFR_RNDN);
        mpfr_set(centre_im, im, MPFR_RNDN);
        mpfr_div_ui(half, span, 2 * (SIZE_BELOW - 1), MPFR_RNDN);
        long E = 0;
        long double half_E = mpfr_get_ld_2exp(&E, half, MPFR_RNDN);  // half = half_E 2^E
        ASSERT_LT(E, -16000);
        FineReference fine;
        compute_reference(centre_re, centre_im, square.depth, fine.orbit, nullptr, false, FINE_BITS);
        build_fine_start(fine.orbit, c.start ? half_E : std::numeric_limits<long double>::infinity(), fine.start, E);
        quad_reference(fine.orbit, fine.quad);
        ScaledWork units{E};
        PointWork work{&fine.orbit, nullptr, mpfr_get_ld(centre_re, MPFR_RNDN), mpfr_get_ld(centre_im, MPFR_RNDN),
                       0.0L, 0.0L, square.depth, false};
        work.scaled = &units;
        work.c_error = c_error_for(bits + 256, bits + 256, std::fabs(work.centre_re) + std::fabs(work.centre_im), E);
        for (bool quad : c.quad)
            for (auto [i, j] : {std::pair{0, 8}, std::pair{5, 3}, std::pair{8, 1}}) {
                FineScratch s;
                mpfr_mul_si(s.dc_re, half, 2 * i - (SIZE_BELOW - 1), MPFR_RNDN);
                mpfr_mul_si(s.dc_im, half, (SIZE_BELOW - 1) - 2 * j, MPFR_RNDN);
                DeltaTruth truth(bits + 256 + MORE_BITS);
                mpfr_set(truth.C_re, centre_re, MPFR_RNDN);
                mpfr_set(truth.C_im, centre_im, MPFR_RNDN);
                mpfr_set_zero(truth.Z_re, 1);
                mpfr_set_zero(truth.Z_im, 1);
                mpfr_add(truth.c_re, centre_re, s.dc_re, MPFR_RNDN);
                mpfr_add(truth.c_im, centre_im, s.dc_im, MPFR_RNDN);
                mpfr_set_zero(truth.re, 1);
                mpfr_set_zero(truth.im, 1);
                PointResult p{};
                if (quad) {
                    QuadWork q{&work, &fine.quad, &fine.start};
                    p = traced_quad_point(q, s.dc_re, s.dc_im, QuadTrace{nullptr, &truth, check_quad_delta});
                } else {
                    FineTrace trace{nullptr, &truth, check_fine_delta};
                    p = fine_point(work, fine.start, s, &trace);
                }
                std::string name = std::string(c.row) + (quad ? " four doubles" : " fine") + " point (" +
                                   std::to_string(i) + ", " + std::to_string(j) + ")";
                EXPECT_EQ(truth.violations, 0) << name << ", worst |off| / bound " << static_cast<double>(truth.worst_ratio);
                EXPECT_FALSE(p.doubtful) << name;
                EXPECT_GT(truth.checked, 500) << name;
                // The start, its reach in the spacing's units, took the first
                // thousands of iterations at once; the bound was carried far
                // below the range of long double and grew from there by
                // thousands of binary orders.
                EXPECT_GT(truth.first, c.start ? 1000 : 0) << name;
                EXPECT_LT(truth.bottom, -16500) << name;
                EXPECT_GT(truth.top - truth.bottom, 2000) << name;
                std::printf("  %s: count %d, %ld steps checked from %ld, bound 2^%ld ... 2^%ld, worst %g\n",
                            name.c_str(), p.count, truth.checked, truth.first, truth.bottom, truth.top,
                            static_cast<double>(truth.worst_ratio));
            }
    }
}

// The exact decimal c below the working precision: the centre of
// minibrot_10000 (the nucleus to 10,000 digits) in a square of 1e-8000,
// whose working precision holds about 8,000 of them; the fine pass takes c
// rounded at 256 bits more and charges the rest as c's error, which through
// the minibrot's returns near 0 decides the count. Against the orbit of the
// exact decimal itself at every step, the bound holds, and the point is
// left in doubt (the plain iteration at the working precision and at 1,024
// bits more give 32,224 and 35,496 there).
TEST(Bound, TheFinePassBelowTheRangeCarriesTheErrorOfC) {
    DeepSquare square = location("minibrot_10000");
    square.span = "1e-8000";
    square.depth = 40000;
    square.precision = 0;
    const int size = 3;
    long bits = deep_precision(square, size);
    Mpfr re(bits), im(bits), spacing(64), centre_re(bits + 256), centre_im(bits + 256), exact(bits + 256);
    ASSERT_TRUE(decimal_to_mpfr(square.re.c_str(), re) && decimal_to_mpfr(square.im.c_str(), im) &&
                decimal_to_mpfr(square.span.c_str(), spacing));
    mpfr_set(centre_re, re, MPFR_RNDN);
    mpfr_set(centre_im, im, MPFR_RNDN);
    long E = 0;
    mpfr_div_ui(spacing, spacing, size - 1, MPFR_RNDN);
    mpfr_get_ld_2exp(&E, spacing, MPFR_RNDN);
    FineReference fine;
    compute_reference(centre_re, centre_im, square.depth, fine.orbit, nullptr, false, FINE_BITS);
    build_fine_start(fine.orbit, 0, fine.start, E);
    ScaledWork units{E};
    PointWork work{&fine.orbit, nullptr, mpfr_get_ld(centre_re, MPFR_RNDN), mpfr_get_ld(centre_im, MPFR_RNDN),
                   0.0L, 0.0L, square.depth, false};
    work.scaled = &units;
    work.c_error = c_error_for(bits + 256, bits + 256, std::fabs(work.centre_re) + std::fabs(work.centre_im), E);
    // The truth is the exact decimal's orbit, at more bits than it has.
    DeltaTruth truth(static_cast<long>(3.33 * static_cast<double>(std::max(square.re.size(), square.im.size()))) + MORE_BITS);
    mpfr_set(truth.C_re, centre_re, MPFR_RNDN);
    mpfr_set(truth.C_im, centre_im, MPFR_RNDN);
    mpfr_set_zero(truth.Z_re, 1);
    mpfr_set_zero(truth.Z_im, 1);
    ASSERT_TRUE(decimal_to_mpfr(square.re.c_str(), truth.c_re) && decimal_to_mpfr(square.im.c_str(), truth.c_im));
    mpfr_set_zero(truth.re, 1);
    mpfr_set_zero(truth.im, 1);
    // dc: the exact decimal at 256 bits more, less the reference's c, as the
    // passes take it.
    FineScratch s;
    ASSERT_TRUE(decimal_to_mpfr(square.re.c_str(), exact));
    mpfr_sub(s.dc_re, exact, centre_re, MPFR_RNDN);
    ASSERT_TRUE(decimal_to_mpfr(square.im.c_str(), exact));
    mpfr_sub(s.dc_im, exact, centre_im, MPFR_RNDN);
    FineTrace trace{nullptr, &truth, check_fine_delta};
    PointResult p = fine_point(work, fine.start, s, &trace);
    EXPECT_EQ(truth.violations, 0) << "worst |off| / bound " << static_cast<double>(truth.worst_ratio);
    EXPECT_GT(truth.checked, 10000);
    EXPECT_TRUE(p.doubtful) << "count " << p.count;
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
