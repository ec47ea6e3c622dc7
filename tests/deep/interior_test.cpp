// Points proven never to escape (deep/interior.h): the watch proves the
// orbits an attracting cycle has caught and never one that escapes late
// beside a cardioid or a bulb; in the fine pass and a point's own orbit
// on a deep square centred on a nucleus it ends orbits early at depth + 1,
// the count plain MPFR at 1,024 more bits gives; and the picture is the same with the proofs and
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
#include "deep/fine.h"
#include "deep/point.h"
#include "deep/reference.h"
#include "grid_numbers.h"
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

void on_step(void *context, long n, mpfr_srcptr, mpfr_srcptr, long double) { *static_cast<long *>(context) = n; }
void on_80_step(void *context, long n, Wide, Wide, long double) { *static_cast<long *>(context) = n; }

// The 80-bit pass's point watched (its bound in long double and in
// double): an orbit that stopped before the depth with count depth + 1 was
// proven inside, settled; any other the unwatched point's result.
long watched_80_point(const PointWork &work, long double dc_re, long double dc_im, int32_t plain, size_t k) {
    long proven = 0;
    for (bool double_bound : {false, true}) {
        PointWork w = work;
        w.double_bound = double_bound;
        long last = -1;
        OrbitTrace trace{on_80_step, &last};
        PointResult p = traced_point(w, POINT_80_WATCHED, Wide{dc_re, 0}, Wide{dc_im, 0}, trace);
        if (p.count > w.depth && last < w.depth) {
            ++proven;
            EXPECT_FALSE(p.doubtful) << "point " << k << ", double bound " << double_bound;
            EXPECT_EQ(plain, w.depth + 1) << "point " << k << ", double bound " << double_bound;
        } else {
            PointResult q = perturbed_point(w, dc_re, dc_im);
            EXPECT_EQ(p.count, q.count) << "point " << k << ", double bound " << double_bound;
            EXPECT_EQ(p.doubtful, q.doubtful) << "point " << k << ", double bound " << double_bound;
        }
    }
    return proven;
}

// The fine pass on a grid of the nucleus's square (its reference at 256
// bits more, as the passes take it): a point whose orbit stopped before
// the depth with count depth + 1 was proven inside, and each such count is
// plain MPFR's at 1,024 more bits; so are the points the 80-bit pass
// proves, and the count of its own orbit (own_count, the rounds' last
// word), watched as well, and a tile's reference of the nucleus ends where
// it is proven.
TEST(Interior, ProvenPointsOfANucleusSquareAreThoseOfPlainIteration) {
    constexpr int SIZE = 9;
    long bits = deep_precision(nucleus, SIZE) + 256;
    GridNumbers g(bits);
    ASSERT_TRUE(read_grid_numbers(nucleus, SIZE, g));
    Mpfr &re = g.re, &im = g.im, &half = g.half;
    ReferenceOrbit orbit{};
    ASSERT_TRUE(compute_reference(re, im, nucleus.depth, orbit, nullptr, false, FINE_BITS));
    FineStart start;
    build_fine_start(orbit, mpfr_get_ld(half, MPFR_RNDN), start);
    PointWork work{&orbit, nullptr, mpfr_get_ld(re, MPFR_RNDN), mpfr_get_ld(im, MPFR_RNDN), 0.0L, 0.0L,
                   nucleus.depth, false};
    work.c_error = c_error_for(bits, bits, std::fabs(work.centre_re) + std::fabs(work.centre_im));

    std::vector<int> is, js;
    for (int j = 0; j < SIZE; ++j)
        for (int i = 0; i < SIZE; ++i) {
            is.push_back(i);
            js.push_back(j);
        }
    std::vector<int32_t> plain = plain_counts(nucleus, SIZE, is, js, bits + 1024, 4);
    long proven = 0, proven_80 = 0, inside = 0;
    Mpfr c_re(bits), c_im(bits);
    for (size_t k = 0; k < is.size(); ++k) {
        FineScratch s;
        mpfr_mul_si(s.dc_re, half, 2 * is[k] - (SIZE - 1), MPFR_RNDN);
        mpfr_mul_si(s.dc_im, half, (SIZE - 1) - 2 * js[k], MPFR_RNDN);
        long last = -1;
        FineTrace trace{on_step, &last};
        PointResult p = fine_point(work, start, s, &trace);
        if (p.count > nucleus.depth && last < nucleus.depth) {
            ++proven;
            EXPECT_FALSE(p.doubtful) << "point " << k;
            EXPECT_EQ(plain[k], nucleus.depth + 1) << "point " << k;
        }
        proven_80 += watched_80_point(work, mpfr_get_ld(s.dc_re, MPFR_RNDN), mpfr_get_ld(s.dc_im, MPFR_RNDN), plain[k], k);
        mpfr_add(c_re, re, s.dc_re, MPFR_RNDN);
        mpfr_add(c_im, im, s.dc_im, MPFR_RNDN);
        long double z_re = 0, z_im = 0;
        int32_t own = own_count(c_re, c_im, nucleus.depth, z_re, z_im);
        inside += own > nucleus.depth;
        EXPECT_EQ(own, plain[k]) << "point " << k;
    }
    EXPECT_GT(proven, 0) << "no point proven inside";
    EXPECT_GT(proven_80, 0) << "no point proven inside by the 80-bit pass";
    EXPECT_GT(inside, 0);
    // A tile's reference of the nucleus itself ends where it is proven; one
    // of an escaping corner runs to its escape.
    for (int k_re : {0, -(SIZE - 1)}) {
        mpfr_mul_si(c_re, half, k_re, MPFR_RNDN);
        mpfr_mul_si(c_im, half, -k_re, MPFR_RNDN);  // the top left corner, point 0
        mpfr_add(c_re, c_re, re, MPFR_RNDN);
        mpfr_add(c_im, c_im, im, MPFR_RNDN);
        ReferenceOrbit own{};
        bool proved = false;
        ASSERT_TRUE(compute_reference(c_re, c_im, nucleus.depth, own, nullptr, false, 0, &proved));
        size_t corner = static_cast<size_t>(k_re == 0 ? is.size() / 2 : 0);
        EXPECT_EQ(proved, plain[corner] > nucleus.depth) << "offset " << k_re;
        if (proved)
            EXPECT_LT(own.length, nucleus.depth) << "offset " << k_re;
        else
            EXPECT_EQ(own.length, plain[corner]) << "offset " << k_re;
    }
}

// A variable of the environment set while in scope (value nullptr: left as is).
struct ScopedEnv {
    const char *name;
    ScopedEnv(const char *n, const char *value) : name(value != nullptr ? n : nullptr) {
        if (name != nullptr)
            setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (name != nullptr)
            unsetenv(name);
    }
};

// The nucleus's square, and a square centred on 0 deep in the main
// cardioid (every point inside; its reference never escapes, so the 80-bit
// pass watches), with the 80-bit pass and with the pairs first.
TEST(Interior, PicturesAreTheSameWithAndWithoutProofs) {
    set_worker_threads(4);
    struct Case {
        const char *name;
        DeepSquare square;
        int size;
        long least_inside;  // points at depth + 1
    };
    const Case cases[] = {
        {"nucleus", nucleus, 41, 42},
        {"centre 0", DeepSquare{"0", "0", "1e-30", 100000, 0}, 21, 21 * 21},
    };
    for (const Case &c : cases)
        for (const char *first : {"80", static_cast<const char *>(nullptr)}) {
            ScopedEnv pass("ORX_DEEP_FIRST", first);
            DeepPicture with, without;
            std::string error;
            DeepOptions options;
            ASSERT_TRUE(deep_render(c.square, c.size, options, with, error)) << error;
            {
                ScopedEnv off("ORX_DEEP_INTERIOR", "0");
                ASSERT_TRUE(deep_render(c.square, c.size, options, without, error)) << error;
            }
            EXPECT_EQ(with.counts, without.counts) << c.name << ", first pass " << (first ? first : "chosen");
            EXPECT_LE(with.doubtful_points, without.doubtful_points) << c.name << ", first pass " << (first ? first : "chosen");
            long inside = 0;
            for (int32_t n : with.counts)
                inside += n > c.square.depth;
            EXPECT_GE(inside, c.least_inside) << c.name << ": the square must hold the inside";
        }
}

}  // namespace
