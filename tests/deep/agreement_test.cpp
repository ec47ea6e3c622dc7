// Deep pictures against the plain MPFR iteration of every point: a table of
// locations from 1e-20 to 1e-1000 (filaments at a preperiodic point, a
// minibrot of high period, the seahorse and elephant valleys, a reference
// centre inside the set), each a small grid computed both ways. The counts
// must be equal for at least 99.9 % of the points and within 1 for all;
// every difference is printed. The rows marked "full" (the deep and long
// ones) run only with ORX_DEEP_TABLE=1, by hand; the others are quick.
// Also: direct 80-bit iteration and perturbation agree where the one takes
// over from the other, and the threads change nothing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <mpfr.h>

#include "deep/decimal.h"
#include "deep/deep.h"
#include "deep/mpfr_value.h"
#include "engine/workers.h"
#include "plain/plain_iteration.h"
#include "support/address_space.h"

namespace {

struct Location {
    std::string name, kind;  // kind: "quick" or "full"
    DeepSquare square;
    int size;
};

std::vector<Location> read_locations(void) {
    std::ifstream in(ORX_SOURCE_DIR "/tests/deep/locations.txt");
    std::vector<Location> table;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Location l;
        fields >> l.name >> l.kind >> l.square.re >> l.square.im >> l.square.span >> l.square.depth >> l.size;
        l.square.precision = 0;
        if (fields)
            table.push_back(l);
    }
    return table;
}

int test_threads(void) { return 4; }

DeepPicture render(const DeepSquare &square, int size, DeepMethod method, int threads = 4,
                   bool smooth = false) {
    set_worker_threads(threads);
    DeepOptions options;
    options.method = method;
    options.smooth = smooth;
    DeepPicture picture;
    std::string error;
    EXPECT_TRUE(deep_render(square, size, options, picture, error)) << error;
    return picture;
}

// Equal for 99.9 % at least, within 1 for all; every difference printed.
// A point whose plain count itself changes when the grid moves by 2^-60 of
// the span (unsure[k]) has no one count that 80-bit deltas could give: its
// differences are printed and counted apart.
void expect_agreement(const std::string &what, int size, const std::vector<int32_t> &mine,
                      const std::vector<int32_t> &truth, const std::vector<bool> &unsure = {}) {
    ASSERT_EQ(mine.size(), truth.size());
    size_t differ = 0, apart = 0;
    for (size_t k = 0; k < mine.size(); ++k) {
        if (mine[k] == truth[k])
            continue;
        bool moves = !unsure.empty() && unsure[k];
        std::printf("  %s: point (%zu, %zu) counts %d, plain %d%s\n", what.c_str(), k % size, k / size,
                    mine[k], truth[k], moves ? " (its plain count moves with the grid)" : "");
        if (moves) {
            ++apart;
            continue;
        }
        ++differ;
        EXPECT_LE(std::abs(mine[k] - truth[k]), 1) << what << " point " << k;
    }
    EXPECT_LE(static_cast<double>(differ), 0.001 * static_cast<double>(mine.size())) << what;
    if (apart > 0)
        std::printf("  %s: %zu of %zu points differ where the plain count moves with the grid\n",
                    what.c_str(), apart, mine.size());
}

// The square moved right by 2^-60 of its span.
DeepSquare nudged(const DeepSquare &square, int size) {
    long bits = deep_precision(square, size) + 64;
    Mpfr re(bits), span(bits);
    decimal_to_mpfr(square.re.c_str(), re);
    decimal_to_mpfr(square.span.c_str(), span);
    mpfr_div_2ui(span, span, 60, MPFR_RNDN);
    mpfr_add(re, re, span, MPFR_RNDN);
    DeepSquare moved = square;
    moved.re = mpfr_to_decimal(re);
    return moved;
}

class DeepLocation : public testing::TestWithParam<Location> {};

constexpr long PLAIN_MORE_BITS = 1024;

TEST_P(DeepLocation, CountsAreThoseOfPlainIteration) {
    const Location &l = GetParam();
    if (l.kind == "full" && std::getenv("ORX_DEEP_TABLE") == nullptr)
        GTEST_SKIP() << "a row of the full table: ORX_DEEP_TABLE=1 runs it";
    std::vector<int32_t> truth = plain_grid(l.square, l.size, 0, test_threads());
    std::vector<int32_t> moved = plain_grid(nudged(l.square, l.size), l.size, 0, test_threads());
    std::vector<bool> unsure(truth.size());
    size_t moving = 0;
    for (size_t k = 0; k < truth.size(); ++k)
        moving += (unsure[k] = truth[k] != moved[k]);
    std::printf("  %s: %zu of %zu plain counts move with the grid\n", l.name.c_str(), moving, truth.size());
    // The plain counts at 1,024 more bits: where they differ from those at
    // the working precision, that precision was not enough for plain
    // iteration, and the picture must have the count of more bits or say
    // that the point is unsettled.
    std::vector<int32_t> settled =
        plain_grid(l.square, l.size, deep_precision(l.square, l.size) + 32 + PLAIN_MORE_BITS, test_threads());
    for (DeepMethod method : {DEEP_PERTURBATION, DEEP_BILINEAR}) {
        DeepPicture p = render(l.square, l.size, method);
        std::string what = l.name + (method == DEEP_BILINEAR ? " bilinear" : " perturbation");
        expect_agreement(what, l.size, p.counts, truth, unsure);
        for (size_t k = 0; k < truth.size(); ++k)
            if (settled[k] != truth[k]) {
                std::printf("  %s: point (%zu, %zu) plain %d, at 1,024 more bits %d, here %d%s\n", what.c_str(),
                            k % l.size, k / l.size, truth[k], settled[k], p.counts[k],
                            p.doubtful[k] ? " (unsettled)" : "");
                EXPECT_TRUE(p.counts[k] == settled[k] || p.doubtful[k]) << what << " point " << k;
            }
        EXPECT_EQ(p.doubtful_points, 0) << l.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DeepLocation, testing::ValuesIn(read_locations()),
                         [](const testing::TestParamInfo<Location> &info) { return info.param.name; });

// On both sides of the spacing where DEEP_AUTO changes from the one to the
// other, the two ways give the same counts, and the change is where it is said.
TEST(DeepMethods, DirectAndPerturbationAgreeAcrossTheBoundary) {
    const int size = 41;
    for (const char *span : {"4e-14", "4e-15", "4e-16", "4e-17"}) {
        DeepSquare square{"-0.7446627937374159955652430653572082", "0.0941421270370483398437500", span,
                          20000, 0};
        DeepPicture direct = render(square, size, DEEP_DIRECT);
        DeepPicture perturbed = render(square, size, DEEP_BILINEAR);
        expect_agreement(std::string("span ") + span, size, direct.counts, perturbed.counts);
        long double spacing = std::strtold(span, nullptr) / (size - 1);
        EXPECT_EQ(render(square, size, DEEP_AUTO).method,
                  spacing >= DEEP_DIRECT_SPACING ? DEEP_DIRECT : DEEP_BILINEAR) << span;
    }
}

// Where the orbits are calm (a filament next to the preperiodic point i)
// the first pass is sure of every point at any depth: its error bound keeps
// its range down to 1e-1000, whichever type it is kept in.
TEST(DeepMethods, TheFirstPassIsSureOnAFilamentAtAnySpan) {
    int rows = 0;
    for (const Location &l : read_locations()) {
        if (l.name.rfind("filament_", 0) != 0)
            continue;
        set_worker_threads(test_threads());
        DeepOptions options;
        options.repair = false;
        DeepPicture picture;
        std::string error;
        ASSERT_TRUE(deep_render(l.square, 21, options, picture, error)) << error;
        EXPECT_EQ(picture.doubtful_points, 0) << l.name;
        ++rows;
    }
    EXPECT_EQ(rows, 5);
}

TEST(DeepMethods, TheThreadsChangeNothing) {
    DeepSquare square{"0.2796525144635234061806449789165", "0.00687961883544921875", "1e-25", 4000, 0};
    DeepPicture one = render(square, 33, DEEP_BILINEAR, 1, true);
    DeepPicture many = render(square, 33, DEEP_BILINEAR, 7, true);
    EXPECT_EQ(one.counts, many.counts);
    EXPECT_EQ(one.smooth, many.smooth);
}

// In a child process: the square on 64 threads asked for, with room for
// the work but not for the threads' stacks; exits 0 when the counts are
// those expected.
[[noreturn]] void render_with_room(const DeepSquare &square, const std::vector<int32_t> &expected) {
    const long limit = address_space_in_use() + (6L << 20);
    const struct rlimit address_space = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(RLIMIT_AS, &address_space);
    set_worker_threads(64);
    DeepOptions options;
    options.method = DEEP_BILINEAR;
    DeepPicture picture;
    std::string error;
    bool ok = deep_render(square, 33, options, picture, error);
    std::exit(ok && picture.counts == expected ? 0 : 2);
}

// Threads the system will not make are done without: the same counts.
TEST(DeepMethods, ThreadsTheSystemRefusesAreDoneWithout) {
#ifdef ORX_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory leaves no room for a limit on address space";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DeepSquare square{"0.2796525144635234061806449789165", "0.00687961883544921875", "1e-25", 4000, 0};
    std::vector<int32_t> expected = render(square, 33, DEEP_BILINEAR, 1).counts;
    EXPECT_EXIT(render_with_room(square, expected), testing::ExitedWithCode(0), "");
    set_worker_threads(1);
}

// The escape value follows the count (it lies within a step or two of it),
// is 0 exactly for the points that never escape, and is the same whether
// the orbit was followed directly or by perturbation.
TEST(DeepSmooth, FollowsTheCountsAndTheMethodDoesNotMatter) {
    DeepSquare square{"-0.74466279373741599556524", "0.09414212703704833984375", "4e-15", 20000, 0};
    DeepPicture direct = render(square, 41, DEEP_DIRECT, 4, true);
    DeepPicture perturbed = render(square, 41, DEEP_BILINEAR, 4, true);
    int escaped = 0;
    for (size_t k = 0; k < direct.counts.size(); ++k) {
        int32_t n = perturbed.counts[k];
        if (n > square.depth) {
            EXPECT_EQ(perturbed.smooth[k], 0.0);
            continue;
        }
        ++escaped;
        EXPECT_GT(perturbed.smooth[k], n - 1.0) << k;
        EXPECT_LT(perturbed.smooth[k], n + 2.0) << k;
        if (direct.counts[k] == n) {
            EXPECT_NEAR(direct.smooth[k], perturbed.smooth[k], 1e-3) << k;
        }
    }
    EXPECT_GT(escaped, 100);
    DeepPicture counts_only = render(square, 41, DEEP_BILINEAR);
    EXPECT_TRUE(counts_only.smooth.empty());
    EXPECT_EQ(counts_only.counts, perturbed.counts);
}

TEST(DeepRender, RefusesWhatIsNoSquare) {
    struct Case {
        DeepSquare square;
        int size;
    } cases[] = {
        {{"x", "0", "1e-3", 100, 0}, 41},     {{"0", "0", "0", 100, 0}, 41},
        {{"0", "0", "-1e-3", 100, 0}, 41},    {{"0", "0", "1e-3", 0, 0}, 41},
        {{"0", "0", "1e-3", DEEP_DEPTH_MAX + 1, 0}, 41},
        {{"0", "0", "1e-3", 100, 0}, 1},      {{"0", "0", "1e-4900", 100, 0}, 41},
        {{"2e6", "0", "1e-3", 100, 0}, 41},   {{"0", "0", "1e7", 100, 0}, 41},
    };
    for (const Case &c : cases) {
        DeepPicture p;
        std::string error;
        EXPECT_FALSE(deep_render(c.square, c.size, DeepOptions{}, p, error))
            << c.square.re << " " << c.square.span << " " << c.square.depth;
        EXPECT_FALSE(error.empty());
    }
}

// The precision reaches from the centre's magnitude down to the spacing,
// with the margin on top.
TEST(DeepRender, PrecisionFollowsTheSpacing) {
    struct Case {
        const char *span;
        int size;
        long low, high;
    } cases[] = {{"1e-20", 401, 66 + 9 + 96 - 4, 66 + 9 + 96 + 4},
                 {"1e-300", 401, 997 + 9 + 96 - 4, 997 + 9 + 96 + 4},
                 {"1e-1000", 10000, 3322 + 13 + 96 - 4, 3322 + 13 + 96 + 4},
                 {"0.1", 401, 128, 128}};
    for (const Case &c : cases) {
        long bits = deep_precision(DeepSquare{"-1.5", "0.5", c.span, 100, 0}, c.size);
        EXPECT_GE(bits, c.low) << c.span;
        EXPECT_LE(bits, c.high) << c.span;
    }
}

}  // namespace

// Points of the seahorse square at 1e-50 whose count at the working
// precision is not their exact decimal c's: the c rounded at that
// precision has another orbit. Their counts here are those of plain MPFR
// at 1,024 more bits (or they are said to be unsettled), in every method.
TEST(DeepConvergence, CountsAreThoseOfMoreBitsWhereThePrecisionFallsShort) {
    Location l;
    for (const Location &row : read_locations())
        if (row.name == "seahorse_50")
            l = row;
    ASSERT_EQ(l.name, "seahorse_50");
    const int size = 24;
    const std::vector<int> is = {20, 7}, js = {4, 19};
    long bits = deep_precision(l.square, size);
    std::vector<int32_t> at_precision = plain_counts(l.square, size, is, js, bits + 1024, 4, bits);
    std::vector<int32_t> settled = plain_counts(l.square, size, is, js, bits + 1024, 4);
    for (size_t k = 0; k < is.size(); ++k)
        EXPECT_NE(at_precision[k], settled[k]) << "the point must be one the precision falls short at";
    for (DeepMethod method : {DEEP_PERTURBATION, DEEP_BILINEAR}) {
        DeepPicture p = render(l.square, size, method);
        for (size_t k = 0; k < is.size(); ++k) {
            size_t at = static_cast<size_t>(js[k]) * size + static_cast<size_t>(is[k]);
            EXPECT_TRUE(p.counts[at] == settled[k] || p.doubtful[at])
                << method << " (" << is[k] << ", " << js[k] << "): " << p.counts[at] << ", settled " << settled[k];
        }
    }
}
