// The error bounds the perturbed orbits carry, checked step by step along
// chaotic orbits: at every step, |W computed - W| <= the bound (plus the
// rounding of W = Z + z itself) in each arithmetic (80-bit with and without the
// bilinear steps, both pairs with their linear start, MPFR at the fine
// pass's bits with its own), with W the orbit of the same c iterated in
// MPFR at 1,024 bits more, while the bound is below 2^-10 (past which the
// point is in doubt anyway).
#include <gtest/gtest.h>

#include <mpfr.h>

#include <cmath>
#include <string>
#include <vector>

#include "deep/bilinear.h"
#include "deep/decimal.h"
#include "deep/deep.h"
#include "deep/fine.h"
#include "deep/mpfr_value.h"
#include "deep/point.h"
#include "deep/reference.h"
#include "deep/wide_start.h"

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
    long double largest_error = 0, worst_ratio = 0;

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
};

void check_off(Truth &truth, long double off, long double error) {
    ++truth.checked;
    truth.largest_error = std::max(truth.largest_error, error);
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
enum Arithmetic { LONG80, LONG80_DOUBLE_BOUND, LONG80_BILINEAR, PAIRS_OF_DOUBLES, PAIRS_OF_80, FINE };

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
        // The fine pass's reference at FINE_MORE bits above the numbers',
        // of the same c, kept at FINE_BITS.
        Mpfr fine_re(bits + 256), fine_im(bits + 256);
        mpfr_set(fine_re, *centre_re, MPFR_RNDN);
        mpfr_set(fine_im, *centre_im, MPFR_RNDN);
        compute_reference(fine_re, fine_im, seahorse.depth, fine, nullptr, false, FINE_BITS);
        build_fine_start(fine, half, fine_start);
    }
    static void TearDownTestSuite() {
        delete centre_re;
        delete centre_im;
    }
    // The point's bound traced against the truth at every step.
    static void trace(Arithmetic arithmetic, PointWork &work, Wide dc_re, Wide dc_im, Truth &truth) {
        static const PointKind kinds[] = {POINT_80, POINT_80_DOUBLE_BOUND, POINT_80, POINT_NARROW, POINT_WIDE};
        if (arithmetic != FINE) {
            traced_point(work, kinds[arithmetic], dc_re, dc_im, OrbitTrace{check_step<Wide>, &truth});
            return;
        }
        FineScratch s;
        mpfr_set_ld(s.dc_re, dc_re.hi, MPFR_RNDN);
        mpfr_set_ld(s.dc_im, dc_im.hi, MPFR_RNDN);
        FineTrace fine_trace{check_step<mpfr_srcptr>, &truth};
        fine_point(work, fine_start, s, &fine_trace);
    }
    static long bits;
    static Mpfr *centre_re, *centre_im;
    static long double half;
    static ReferenceOrbit first, again, fine;
    static WideStart start;  // the pairs' linear start, as the pair passes take it
    static BilinearTable table;
    static FineStart fine_start;
};

long Bound::bits;
Mpfr *Bound::centre_re, *Bound::centre_im;
long double Bound::half;
ReferenceOrbit Bound::first, Bound::again, Bound::fine;
WideStart Bound::start;
BilinearTable Bound::table;
FineStart Bound::fine_start;

TEST_P(Bound, HoldsAtEveryStepOfChaoticOrbits) {
    Arithmetic arithmetic = GetParam();
    bool pair = arithmetic == PAIRS_OF_DOUBLES || arithmetic == PAIRS_OF_80;
    const ReferenceOrbit &orbit = arithmetic == FINE ? fine : pair ? again : first;
    long reference_bits = arithmetic == FINE ? bits + 256 : pair ? bits + 64 : bits;
    PointWork work{&orbit, nullptr, orbit.re[0], orbit.im[0], 0.0L, 0.0L, seahorse.depth, false};
    work.centre_re = mpfr_get_ld(*centre_re, MPFR_RNDN);
    work.centre_im = mpfr_get_ld(*centre_im, MPFR_RNDN);
    work.c_error = c_error_for(reference_bits, reference_bits, std::fabs(work.centre_re) + std::fabs(work.centre_im));
    if (pair)
        work.start = &start;
    if (arithmetic == LONG80_BILINEAR)
        work.bilinear = &table;
    // 80-bit: the escape tests' margin, which covers the sum; pairs and
    // the fine pass: a few of their roundings of |W| < 2 (docs/deep_numerics.md).
    const long double margins[] = {ESCAPE_MARGIN, ESCAPE_MARGIN, ESCAPE_MARGIN, 0x1p-97L, 0x1p-121L, 0x1p-313L};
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
    static const char *const names[] = {"Long80", "Long80DoubleBound", "Long80Bilinear", "PairsOfDoubles", "PairsOf80", "Fine"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EachArithmetic, Bound,
                         testing::Values(LONG80, LONG80_DOUBLE_BOUND, LONG80_BILINEAR, PAIRS_OF_DOUBLES, PAIRS_OF_80, FINE),
                         arithmetic_name);

}  // namespace
