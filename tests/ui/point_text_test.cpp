// A deep point in the title: whole where its decimals fit, else its
// picture's centre and the offset in spacings, so that the points of a
// picture at any depth read apart and say where they are.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "deep/grid_point.h"
#include "ui/point_text.h"

namespace {

// The title text of point (x, y) of the 401-point square, from the exact
// decimals the window works them out with.
std::string title_of(const std::string &re, const std::string &im, const std::string &span, int x, int y) {
    std::string point_re, point_im;
    grid_point_decimals(DeepSquare{re, im, span, 100, 0}, 401, x, y, point_re, point_im);
    return grid_point_title(point_re, point_im, GridPlace{re, im, span, 401, x, y});
}

const std::string filament_im = "1." + std::string(1000, '0') + "7654321";

struct Case {
    const char *re, *im, *span;
    int x, y;
    std::string expected;
};

TEST(PointTitle, FarPointsAreTheCentrePlusTheirOffset) {
    const Case cases[] = {
        // Typed centres: the centre itself, then each side of it.
        {"-0.75", "0.1", "1e-1000", 200, 200, "-0.75 + 0.1i"},
        {"-0.75", "0.1", "1e-1000", 201, 197, "(-0.75 + 2.5e-1003) + (0.1 + 7.5e-1003)i"},
        {"-0.75", "0.1", "1e-1000", 0, 400, "(-0.75 - 5e-1001) + (0.1 - 5e-1001)i"},
        {"0", "0", "1e-1000", 199, 201, "-2.5e-1003 - 2.5e-1003i"},
        // A negative imaginary part: the sign before the brackets.
        {"0.3", "-0.5", "3e-1000", 0, 0, "(0.3 - 1.5e-1000) - (0.5 - 1.5e-1000)i"},
        // A run of zeros parts the centre's digits; both terms stay.
        {"1.234567e-1001", filament_im.c_str(), "1e-1000", 201, 200,
         "(1.234567e-1001 + 2.5e-1003) + (1 + 7.654321e-1001)i"},
        // A spacing with many digits: four of them.
        {"-0.75", "0.1", "1.23456789e-1000", 201, 0,
         "(-0.75 + 3.086e-1003) + (0.1 + 6.173e-1001)i"},
        // A long centre (a nucleus): its leading digits, marked as cut.
        {"-0.770655817618526725499715403916445310983363015", "0.100110069237678159225228471246316175324864162",
         "1e-300", 201, 200,
         "(-0.77065581761852672... + 2.5e-303) + 0.10011006923767815...i"},
        // Seventeen digits at most, over both terms: the second one cut.
        {"0.5", "-1.000000000123456789012345678901", "1e-1000", 0, 0,
         "(0.5 - 5e-1001) - (1 + 1.234567890123456...e-10 - 5e-1001)i"},
        // Below the range of long double the offset is still exact in form.
        {"0.25", "0", "1e-100000", 400, 200, "(0.25 + 5e-100001) + 0i"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.re).substr(0, 20) + " " + c.span);
        EXPECT_EQ(title_of(c.re, c.im, c.span, c.x, c.y), c.expected);
    }
}

// Above the title's room the decimals are shown whole, as they always were.
TEST(PointTitle, NearPointsAreTheirWholeDecimals) {
    EXPECT_EQ(title_of("-0.75", "0.1", "1e-30", 201, 200),
              "-0.7499999999999999999999999999999975 + 0.1000000000000000000000000000000000i");
    EXPECT_EQ(title_of("-0.75", "-0.1", "1e-30", 200, 200),
              "-0.7500000000000000000000000000000000 - 0.1000000000000000000000000000000000i");
}

// Every point of a row and of a column reads apart from the others, at the
// deepest level too.
TEST(PointTitle, EveryPointOfARowReadsApart) {
    for (const char *span : {"1e-1000", "7.77e-5000"}) {
        std::set<std::string> row, column;
        for (int k = 0; k <= 400; ++k) {
            row.insert(title_of("-1.5", "0", span, k, 123));
            column.insert(title_of("-1.5", "0", span, 321, k));
        }
        EXPECT_EQ(row.size(), 401u) << span;
        EXPECT_EQ(column.size(), 401u) << span;
    }
}

}  // namespace
