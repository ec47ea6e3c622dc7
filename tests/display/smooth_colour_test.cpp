// Smooth colouring: the fold over the picture colours agrees with the count
// rule at whole places, density and offset move the place, and neighbouring
// entries are blended by the fraction; the automatic density follows the
// middle of the values' spread and not the few far ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "display/smooth_colour.h"
#include "state/state.h"

namespace {

TEST(SmoothColour, WholePlacesGiveTheEntriesOfTheCountRule) {
    picture_header.depth = 32000;  // none of these is the inside count
    const SmoothColouring plain;
    for (int16_t v : {0, 1, 100, 248, 249, 250, 251, 497, 498, 499, 500, 749, 1000, 12345})
        EXPECT_EQ(smooth_entry(v, plain), colour_of(v)) << v;
    const struct {
        double value, density, offset, entry;
    } cases[] = {
        {10, 2, 5, 26},         // 25 climbs to entry 26
        {0.5, 1, 0, 1.5},       // between entries 1 and 2
        {249.5, 1, 0, 249.5},   // just over the top, falling
        {499.5, 1, 0, 1},       // the bottom stays at 1 till the fold
        {3, 1, -10, 6},         // -7 is 493 of the fold, falling: entry 6
        {100, 0.01, 0, 2},      // one entry over a hundred steps
        {1e7 + 3, 1, 0, 4},     // counts far past the 16-bit ones fold the same
    };
    for (const auto &c : cases)
        EXPECT_NEAR(smooth_entry(c.value, SmoothColouring{c.density, c.offset}), c.entry, 1e-9)
            << c.value << " " << c.density << " " << c.offset;
}

TEST(SmoothColour, NeighboursAreBlendedAndTheInsideIsEntryZero) {
    uint8_t map[COLOUR_MAP_BYTES] = {};
    map[0] = 7, map[1] = 8, map[2] = 9;                          // the inside
    map[3] = 0, map[4] = 100, map[5] = 200;                      // entry 1
    map[6] = 100, map[7] = 100, map[8] = 0;                      // entry 2
    map[3 * 250] = 50, map[3 * 250 + 1] = 60, map[3 * 250 + 2] = 70;
    map[3 * 251] = 255;  // entries past 250 are never reached
    const SmoothColouring plain;
    uint8_t rgb[3];
    const struct {
        double value;
        uint8_t r, g, b;
    } cases[] = {
        {0, 0, 100, 200},     {0.25, 25, 100, 150}, {0.5, 50, 100, 100},
        {1, 100, 100, 0},     {249, 50, 60, 70},    {-1, 7, 8, 9},
    };
    for (const auto &c : cases) {
        smooth_colour(c.value, plain, map, rgb);
        EXPECT_EQ(rgb[0], c.r) << c.value;
        EXPECT_EQ(rgb[1], c.g) << c.value;
        EXPECT_EQ(rgb[2], c.b) << c.value;
    }
}

// 0, 1, ... n - 1 times scale, plus shift: the 5th and 95th percentiles are
// at ranks floor(0.05 (n - 1)) and floor(0.95 (n - 1)).
std::vector<double> ramp(int n, double scale, double shift) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(i * scale + shift);
    return v;
}

TEST(AutoDensity, TheMiddleOfTheSpreadMakesTwoTurns) {
    const struct {
        std::vector<double> values;
        double density;
    } cases[] = {
        {ramp(1000, 1, 0), 1000.0 / 900},          // 49 ... 949
        {ramp(1000, 1, 50000), 1000.0 / 900},      // where the values lie does not matter
        {ramp(1000, 40, 7), 1000.0 / 36000},       // deep: a spread of tens of thousands
        {ramp(101, 0.01, 1), 1000.0 / 0.9},        // 0.05 ... 0.95 above 1
        {ramp(1000, 1e-12, 3), SMOOTH_DENSITY_MAX},  // no density past the largest
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(auto_density(c.values.data(), c.values.size()), c.density, c.density * 1e-12)
            << c.values.size() << " from " << c.values[0];
        std::vector<double> shuffled = c.values;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(28));
        EXPECT_EQ(auto_density(shuffled.data(), shuffled.size()),
                  auto_density(c.values.data(), c.values.size()));
    }
}

TEST(AutoDensity, FarValuesInsidePointsAndTooFewValuesDoNotSetIt) {
    // Four in a hundred far out near the set barely move it; inside points
    // (no_escape) and NaN are not values at all.
    std::vector<double> v = ramp(1000, 1, 0);
    const double clean = auto_density(v.data(), v.size());
    for (int i = 0; i < 40; ++i)
        v[25 * i] = 1e9;
    EXPECT_NEAR(auto_density(v.data(), v.size()), clean, clean * 0.1);
    v = ramp(1000, 1, 0);
    for (int i = 0; i < 3000; ++i)
        v.push_back(i % 2 ? -1.0 : std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(auto_density(v.data(), v.size()), clean);

    const std::vector<double> none = {-1, -1}, one = {5, -1}, flat = {7, 7, 7, 7};
    for (const auto *few : {&none, &one, &flat})
        EXPECT_EQ(auto_density(few->data(), few->size()), 1.0) << few->size();
    EXPECT_EQ(auto_density(nullptr, 0), 1.0);
}

}  // namespace
