// The narrow orbits in lanes (deep/narrow_lanes.h), AVX-512's (sixteen,
// two registers a value) and AVX2's,
// against narrow_point one by one: the same count, verdict and escape
// value, bit for bit, on the chaotic seahorse valley at 1e-50 (orbits that
// escape, rebase, run past the depth) and at 1e-300 where the deltas start
// below the pairs' range;
// whole pictures with the lanes turned off by ORX_DEEP_LANES=0 are the
// pictures with them; and the lanes as the first pass give the counts the
// 80-bit first pass gives. The four-double orbits (deep/quad_lanes.h) in
// each width of lanes against the same kernel one lane at a time, bit for
// bit, at 1e-50, at 1e-300 and at 1e-2000 (deltas whose scale passes the
// range of double's exponent by thousands).
#include <gtest/gtest.h>

#include <mpfr.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "deep/decimal.h"
#include "deep/deep.h"
#include "deep/mpfr_value.h"
#include "deep/narrow_lanes.h"
#include "deep/mpfr_value.h"
#include "deep/point.h"
#include "deep/quad_lanes.h"
#include "deep/reference.h"
#include "deep/wide_start.h"
#include "grid_numbers.h"

namespace {

const char *const SEAHORSE_RE = "-0.770655817618526725498796416477168266145127814013086385839549704583207227450";
const char *const SEAHORSE_IM = "0.100110069237678159224135794593866187109810791035137029692729769780003937581";

struct Case {
    const char *span;
    int32_t depth;
    // The start's reach is built down to this |dc| (0: all of it); a large
    // one leaves the start at its first iteration.
    long double start_down_to;
    long expect_out_of_range;  // at least this many points leave the range
    bool some_past;            // some orbits reach the depth
};

// The lanes of one kind and its one-lane point: pairs of doubles
// (narrow_points, narrow_point) or plain doubles (double_points,
// double_point), which have no smallest |z| and leave no range. The
// cases are made for the pairs: what they are is checked through them.
struct Ways {
    void (*lanes)(const PointWork &, const Wide *, const Wide *, size_t, PointResult *);
    PointResult (*one)(const PointWork &, Wide, Wide);
    bool checks_case;
};
const Ways PAIRS{narrow_points, narrow_point, true}, PLAIN{double_points, double_point, false};

// The points of a SIZE-point grid of the seahorse square, as the pair
// passes take them, through both ways.
void compare_ways(const Case &c, const Ways &ways) {
    constexpr int SIZE = 33;
    DeepSquare square{SEAHORSE_RE, SEAHORSE_IM, c.span, c.depth, 0};
    long bits = deep_precision(square, SIZE);
    GridNumbers g(bits);
    ASSERT_TRUE(read_grid_numbers(square, SIZE, g));
    Mpfr &re = g.re, &im = g.im, &half = g.half;
    Mpfr hi64(64), rest(bits);
    ReferenceOrbit orbit{};
    ASSERT_TRUE(compute_reference(re, im, square.depth, orbit, nullptr, true));
    narrow_orbit(orbit);
    WideStart start;
    build_wide_start(orbit, c.start_down_to, start);
    PointWork work{&orbit, nullptr, mpfr_get_ld(re, MPFR_RNDN), mpfr_get_ld(im, MPFR_RNDN), 0.0L, 0.0L,
                   square.depth, true};
    work.start = &start;
    Wide h = wide_of_mpfr(half, hi64, rest);

    std::vector<Wide> dc_re, dc_im;
    for (int j = 0; j < SIZE; ++j)
        for (int i = 0; i < SIZE; ++i) {
            dc_re.push_back(h * wide_of(2 * i - (SIZE - 1)));
            dc_im.push_back(h * wide_of((SIZE - 1) - 2 * j));
        }
    std::vector<PointResult> lanes(dc_re.size());
    ways.lanes(work, dc_re.data(), dc_im.data(), dc_re.size(), lanes.data());
    long escaped = 0, past = 0, doubtful = 0, out_of_range = 0;
    size_t longest = 0;
    for (size_t k = 0; k < dc_re.size(); ++k) {
        PointResult one = ways.one(work, dc_re[k], dc_im[k]);
        longest = one.count > lanes[longest].count ? k : longest;
        ASSERT_EQ(lanes[k].count, one.count) << narrow_lanes_width() << " lanes, " << c.span << " point " << k;
        ASSERT_EQ(lanes[k].doubtful, one.doubtful) << narrow_lanes_width() << " lanes, " << c.span << " point " << k;
        ASSERT_EQ(std::memcmp(&lanes[k].smooth, &one.smooth, sizeof one.smooth), 0)
            << narrow_lanes_width() << " lanes, " << c.span << " point " << k;
        escaped += one.count <= square.depth;
        past += one.count > square.depth;
        doubtful += one.doubtful;
        out_of_range += one.doubtful && one.count < 3;
    }
    // The longest orbit alone: the other lanes stay empty the whole time.
    PointResult alone;
    ways.lanes(work, &dc_re[longest], &dc_im[longest], 1, &alone);
    EXPECT_EQ(alone.count, lanes[longest].count) << c.span;
    EXPECT_EQ(alone.doubtful, lanes[longest].doubtful) << c.span;
    // The case is the one it is meant to be.
    if (!ways.checks_case)
        return;
    EXPECT_GE(out_of_range, c.expect_out_of_range) << c.span;
    if (c.expect_out_of_range == 0) {
        EXPECT_GT(escaped, 0) << c.span;
        EXPECT_EQ(past > 0, c.some_past) << c.span;
        EXPECT_LT(doubtful, static_cast<long>(dc_re.size())) << c.span;
    }
}

// Each width of lanes the processor has: AVX-512's, then AVX2's (asked
// for by ORX_DEEP_LANES=4).
TEST(NarrowLanes, GiveNarrowPointsResultsBitForBit) {
    if (!narrow_lanes_in_use())
        GTEST_SKIP() << "no AVX2 here: narrow_points is narrow_point one by one";
    const Case cases[] = {
        {"1e-50", 41000, 0.0L, 0, false},  // chaotic: escapes after rebases
        {"1e-50", 3000, 0.0L, 0, true},    // many orbits cut off by the depth
        // Deltas of 1e-298 with a start of one iteration: below the range.
        {"1e-300", 20000, std::numeric_limits<long double>::max(), 1000, false},
    };
    std::vector<int> widths;
    for (const char *lanes : {"8", "4"}) {
        setenv("ORX_DEEP_LANES", lanes, 1);
        if (narrow_lanes_width() == std::atoi(lanes)) {
            widths.push_back(narrow_lanes_width());
            for (const Case &c : cases)
                for (const Ways *ways : {&PAIRS, &PLAIN})
                    compare_ways(c, *ways);
        }
        unsetenv("ORX_DEEP_LANES");
    }
    EXPECT_FALSE(widths.empty());
}

TEST(NarrowLanes, TurnedOffByTheEnvironmentGiveTheSamePicture) {
    if (!narrow_lanes_in_use())
        GTEST_SKIP() << "no AVX-512 here: there is nothing to turn off";
    DeepSquare square{SEAHORSE_RE, SEAHORSE_IM, "1e-50", 41000, 0};
    DeepOptions options;
    options.smooth = true;
    DeepPicture with, without;
    std::string error;
    ASSERT_TRUE(deep_render(square, 41, options, with, error)) << error;
    setenv("ORX_DEEP_LANES", "0", 1);
    EXPECT_FALSE(narrow_lanes_in_use());
    bool ok = deep_render(square, 41, options, without, error);
    unsetenv("ORX_DEEP_LANES");
    ASSERT_TRUE(ok) << error;
    EXPECT_GT(with.pair_points, 100);  // the pairs had work to do
    EXPECT_EQ(with.counts, without.counts);
    EXPECT_EQ(with.doubtful, without.doubtful);
    EXPECT_EQ(std::memcmp(with.smooth.data(), without.smooth.data(), with.smooth.size() * sizeof(double)), 0);
}

// The first pass left to the narrow lanes where orbits are chaotic: the
// counts are those of the 80-bit first pass, with nothing left in doubt
// either way, whether every point is left to them or the probe chose; and
// where the probe's points are sure (a filament), the 80-bit pass keeps
// every row.
TEST(NarrowLanes, AsTheFirstPassGiveThe80BitPassCounts) {
    if (!narrow_lanes_in_use())
        GTEST_SKIP() << "no AVX-512 here: the 80-bit pass is the only first pass";
    struct Case {
        DeepSquare square;
        bool chaotic;  // the probe leaves the rest to the pairs
    };
    const Case cases[] = {
        {{SEAHORSE_RE, SEAHORSE_IM, "1e-50", 41000, 0}, true},
        {{"1.234567e-21", "1.000000000000000000007654321", "1e-20", 10000, 0}, false},
    };
    for (const Case &c : cases) {
        std::string error;
        DeepPicture eighty;
        setenv("ORX_DEEP_FIRST", "80", 1);
        bool ok = deep_render(c.square, 41, DeepOptions{}, eighty, error);
        unsetenv("ORX_DEEP_FIRST");
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(eighty.doubtful_points, 0);
        for (const char *first : {"narrow", "probe"}) {
            DeepPicture picture;
            if (std::strcmp(first, "narrow") == 0)
                setenv("ORX_DEEP_FIRST", "narrow", 1);
            ok = deep_render(c.square, 41, DeepOptions{}, picture, error);
            unsetenv("ORX_DEEP_FIRST");
            ASSERT_TRUE(ok) << error;
            bool left_to_pairs = std::strcmp(first, "narrow") == 0 || c.chaotic;
            EXPECT_EQ(picture.pair_points > 41 * 41 / 2, left_to_pairs) << c.square.span << " " << first;
            EXPECT_EQ(picture.counts, eighty.counts) << c.square.span << " " << first;
            EXPECT_EQ(picture.doubtful_points, 0) << c.square.span << " " << first;
        }
    }
}

}  // namespace

namespace {

// The points of a SIZE-point grid of the seahorse centre at `span`, as the
// four-double pass takes them (the fine reference and its start, or no
// start: every orbit from z = dc), through the lanes the environment asks
// for.
struct QuadCase {
    const char *span;
    bool with_start;
};

std::vector<PointResult> quad_grid(const QuadCase &c, int32_t depth, const char *lanes, int &width) {
    constexpr int SIZE = 13;
    DeepSquare square{SEAHORSE_RE, SEAHORSE_IM, c.span, depth, 0};
    long bits = deep_precision(square, SIZE) + 256;
    GridNumbers g(bits);
    EXPECT_TRUE(read_grid_numbers(square, SIZE, g));
    Mpfr &re = g.re, &im = g.im, &half = g.half;
    ReferenceOrbit orbit{};
    EXPECT_TRUE(compute_reference(re, im, depth, orbit, nullptr, false, FINE_BITS));
    QuadReference reference;
    quad_reference(orbit, reference);
    FineStart start;
    build_fine_start(orbit, c.with_start ? 0.0L : std::numeric_limits<long double>::infinity(), start);
    PointWork work{&orbit, nullptr, mpfr_get_ld(re, MPFR_RNDN), mpfr_get_ld(im, MPFR_RNDN), 0.0L, 0.0L, depth, true};
    QuadWork quad{&work, &reference, &start};
    MpfrArray dc_re, dc_im;
    dc_re.reset(FINE_BITS, SIZE * SIZE);
    dc_im.reset(FINE_BITS, SIZE * SIZE);
    Mpfr d(FINE_BITS);
    for (int j = 0; j < SIZE; ++j)
        for (int i = 0; i < SIZE; ++i) {
            mpfr_mul_si(d, half, 2 * i - (SIZE - 1), MPFR_RNDN);
            dc_re.push(d);
            mpfr_mul_si(d, half, (SIZE - 1) - 2 * j, MPFR_RNDN);
            dc_im.push(d);
        }
    std::vector<PointResult> results(dc_re.size());
    setenv("ORX_DEEP_LANES", lanes, 1);
    width = quad_lanes_width();
    quad_points(quad, dc_re, dc_im, dc_re.size(), results.data());
    unsetenv("ORX_DEEP_LANES");
    return results;
}

TEST(QuadLanes, GiveTheOneLaneResultsBitForBit) {
    constexpr int32_t DEPTH = 41000;
    const QuadCase cases[] = {{"1e-50", true}, {"1e-300", true}, {"1e-2000", false}};
    for (const QuadCase &c : cases) {
        int one_width = 0;
        std::vector<PointResult> one = quad_grid(c, DEPTH, "0", one_width);
        ASSERT_EQ(one_width, 1);
        long escaped = 0, sure = 0;
        for (const PointResult &p : one) {
            escaped += p.count <= DEPTH;
            sure += !p.doubtful;
        }
        // The case is the one it is meant to be: orbits that escape, most
        // of them sure.
        EXPECT_GT(escaped, 0) << c.span;
        EXPECT_GT(sure, static_cast<long>(one.size()) / 2) << c.span;
        int compared = 0;
        for (const char *lanes : {"8", "4"}) {
            int width = 0;
            std::vector<PointResult> many = quad_grid(c, DEPTH, lanes, width);
            if (width != std::atoi(lanes))
                continue;
            ++compared;
            for (size_t k = 0; k < one.size(); ++k) {
                ASSERT_EQ(many[k].count, one[k].count) << width << " lanes, " << c.span << " point " << k;
                ASSERT_EQ(many[k].doubtful, one[k].doubtful) << width << " lanes, " << c.span << " point " << k;
                ASSERT_EQ(std::memcmp(&many[k].smooth, &one[k].smooth, sizeof one[k].smooth), 0)
                    << width << " lanes, " << c.span << " point " << k;
            }
        }
        if (compared == 0)
            GTEST_SKIP() << "no lanes here: the one-lane kernel is the only way";
    }
}

}  // namespace
