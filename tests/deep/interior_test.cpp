// Points proven never to escape (deep/interior.h): the watch proves the
// orbits an attracting cycle has caught and never one that escapes late
// beside a cardioid or a bulb; in the passes of a deep square centred on a
// nucleus it ends orbits early at depth + 1, the count plain MPFR at 1,024
// more bits gives; and the picture is the same with the proofs and
// without (ORX_DEEP_INTERIOR=0).
#include <gtest/gtest.h>

#include <mpfr.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "deep/decimal.h"
#include "deep/deep.h"
#include "deep/interior.h"
#include "deep/mpfr_value.h"
#include "deep/narrow_lanes.h"
#include "deep/point.h"
#include "deep/reference.h"
#include "deep/wide_start.h"
#include "engine/workers.h"
#include "plain/plain_iteration.h"

namespace {

struct Direct {
    int32_t count;    // steps until |w|^2 >= 4, or depth + 1
    long proven_at;   // the step the watch proved it at; -1: never
};

// c iterated in 80-bit from 0 (c exact in 80-bit), with the watch fed the
// rounding of each step: w^2 + c in at most four roundings of values below
// |w|^2 + |c| a part (L1), charged as 2^-61 (|w|^2 + |c|); the centre is
// the computed w itself (no room).
Direct iterate(long double c_re, long double c_im, int32_t depth) {
    InteriorWatch<long double> watch;
    long double w_re = 0, w_im = 0;
    long double c_size = std::fabs(c_re) + std::fabs(c_im);
    Direct d{depth + 1, -1};
    for (int32_t n = 0; n <= depth; ++n) {
        long double w2 = w_re * w_re + w_im * w_im;
        if (w2 >= 4) {
            d.count = n;
            return d;
        }
        long double w_size = interior_size(w2);
        if (d.proven_at < 0 && !watch.lost && interior_at(watch, n, Wide{w_re, 0}, Wide{w_im, 0}, w_size, 0.0L))
            d.proven_at = n;
        long double l1 = std::fabs(w_re) + std::fabs(w_im);
        interior_step(watch, w_size, 0.0L, 0.0L, 0x1p-61L * (l1 * l1 + c_size));
        long double t = w_re * w_re - w_im * w_im + c_re;
        w_im = 2 * w_re * w_im + c_im;
        w_re = t;
    }
    return d;
}

TEST(Interior, ProvesAttractingCyclesAndNoPointThatEscapes) {
    struct Case {
        const char *name;
        long double re, im;
        bool inside;
    };
    const Case cases[] = {
        {"main cardioid", -0.1L, 0.1L, true},
        {"period 2 disc", -1.0L, 0.05L, true},
        {"period 3 bulb", -0.1226L, 0.7449L, true},
        {"period 3 minibrot", -1.7549L, 0.0L, true},
        {"period 4 bulb", -0.1565L, 1.0322L, true},
        {"period 2 disc, off its centre", -0.9L, 0.05L, true},
        // Just outside: orbits that linger by a parabolic cycle and escape
        // late (after 3,143 ... 235,802 steps).
        {"beyond the cusp", 0.2500001L, 0.0L, false},
        {"above the period 2 root", -0.75L, 1e-4L, false},
        {"farther above it", -0.75L, 1e-3L, false},
        {"right of the period 3 bulb's root", -0.1249L, 0.6495190528L, false},
        {"left of it", -0.1251L, 0.6495190528L, false},
        {"above the period 4 disc's root", -1.25L, 1e-4L, false},
    };
    const int32_t depth = 2000000;
    for (const Case &c : cases) {
        Direct d = iterate(c.re, c.im, depth);
        if (c.inside) {
            EXPECT_EQ(d.count, depth + 1) << c.name;
            EXPECT_GE(d.proven_at, 0) << c.name << ": not proven";
        } else {
            EXPECT_LE(d.count, depth) << c.name << ": must escape";
            EXPECT_EQ(d.proven_at, -1) << c.name << ": escapes at " << d.count << " but proven at " << d.proven_at;
        }
    }
}

// The inside_26 square of tests/deep/locations.txt: a nucleus of period
// 4,795 at 1e-26, its minibrot's inside around the centre.
const DeepSquare nucleus{"-0.7446627937374160037604532640032080162638493390931610483",
                         "0.09414213575312255750086301460721588100431185585679694081", "1e-26", 60000, 0};

struct Steps {
    long last = -1;
};

void on_step(void *context, long n, Wide, Wide, long double) { static_cast<Steps *>(context)->last = n; }

// The 80-bit pass without bilinear steps and the long double pairs on a
// grid of the nucleus's square: a point whose orbit stopped before the depth with count depth + 1
// was proven inside; each such count is plain MPFR's at 1,024 more bits.
TEST(Interior, ProvenPointsOfANucleusSquareAreThoseOfPlainIteration) {
    constexpr int SIZE = 9;
    long bits = deep_precision(nucleus, SIZE);
    Mpfr re(bits + 64), im(bits + 64), half(bits + 64), hi64(64), rest(bits + 64);
    ASSERT_TRUE(decimal_to_mpfr(nucleus.re.c_str(), re));
    ASSERT_TRUE(decimal_to_mpfr(nucleus.im.c_str(), im));
    ASSERT_TRUE(decimal_to_mpfr(nucleus.span.c_str(), half));
    mpfr_div_ui(half, half, 2 * (SIZE - 1), MPFR_RNDN);
    ReferenceOrbit orbit{};
    ASSERT_TRUE(compute_reference(re, im, nucleus.depth, orbit, nullptr, true));
    narrow_orbit(orbit);
    PointWork work{&orbit, nullptr, mpfr_get_ld(re, MPFR_RNDN), mpfr_get_ld(im, MPFR_RNDN), 0.0L, 0.0L,
                   nucleus.depth, false};
    work.c_error = c_error_for(bits + 64, bits + 64, std::fabs(work.centre_re) + std::fabs(work.centre_im));
    // The pairs begin from their linear start, as in the passes.
    WideStart start;
    build_wide_start(orbit, 0, start);
    work.start = &start;
    Wide h = wide_of_mpfr(half, hi64, rest);

    std::vector<Wide> dc_re, dc_im;
    std::vector<int> is, js;
    for (int j = 0; j < SIZE; ++j)
        for (int i = 0; i < SIZE; ++i) {
            dc_re.push_back(h * wide_of(2 * i - (SIZE - 1)));
            dc_im.push_back(h * wide_of((SIZE - 1) - 2 * j));
            is.push_back(i);
            js.push_back(j);
        }
    std::vector<PointResult> lanes(dc_re.size());
    narrow_points(work, dc_re.data(), dc_im.data(), dc_re.size(), lanes.data());
    std::vector<int32_t> plain = plain_counts(nucleus, SIZE, is, js, bits + 1024, 4);
    // The double pairs are not watched; the lanes still end every orbit as
    // narrow_point does.
    for (size_t k = 0; k < dc_re.size(); ++k) {
        PointResult p = narrow_point(work, dc_re[k], dc_im[k]);
        EXPECT_EQ(lanes[k].count, p.count) << "point " << k;
        EXPECT_EQ(lanes[k].doubtful, p.doubtful) << "point " << k;
    }
    for (PointKind kind : {POINT_80, POINT_WIDE}) {
        long proven = 0;
        for (size_t k = 0; k < dc_re.size(); ++k) {
            Steps steps;
            PointResult p = traced_point(work, kind, dc_re[k], dc_im[k], OrbitTrace{on_step, &steps});
            if (p.count > nucleus.depth && steps.last < nucleus.depth) {
                ++proven;
                EXPECT_FALSE(p.doubtful);
                EXPECT_EQ(plain[k], nucleus.depth + 1) << "kind " << kind << ", point " << k;
            }
        }
        EXPECT_GT(proven, 0) << "kind " << kind << ": no point proven inside";
    }
}

// Scoped ORX_DEEP_INTERIOR.
struct InteriorOff {
    InteriorOff() { setenv("ORX_DEEP_INTERIOR", "0", 1); }
    ~InteriorOff() { unsetenv("ORX_DEEP_INTERIOR"); }
};

TEST(Interior, NucleusPictureIsTheSameWithAndWithoutProofs) {
    set_worker_threads(4);
    constexpr int SIZE = 41;
    DeepPicture with, without;
    std::string error;
    DeepOptions options;
    ASSERT_TRUE(deep_render(nucleus, SIZE, options, with, error)) << error;
    {
        InteriorOff off;
        ASSERT_TRUE(deep_render(nucleus, SIZE, options, without, error)) << error;
    }
    EXPECT_EQ(with.counts, without.counts);
    EXPECT_LE(with.doubtful_points, without.doubtful_points);
    long inside = 0;
    for (int32_t c : with.counts)
        inside += c > nucleus.depth;
    EXPECT_GT(inside, SIZE) << "the square must hold the minibrot's inside";
}

}  // namespace
