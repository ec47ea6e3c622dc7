// The place of the screen in windows of many sizes, and the mapping of a
// window position back to the screen pixel under it.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/scale.h"
#include "support/case_name.h"

namespace {

struct PlaceCase {
    const char *name;
    int width, height;
    ScreenPlace place;
};

class PlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceTest, FillsAsFarAsTheShapeAllows) {
    const PlaceCase &c = GetParam();
    ScreenPlace p = place_screen(c.width, c.height);
    EXPECT_EQ(p.x, c.place.x);
    EXPECT_EQ(p.y, c.place.y);
    EXPECT_EQ(p.width, c.place.width);
    EXPECT_EQ(p.height, c.place.height);
    EXPECT_EQ(p.upscale, c.place.upscale);
    EXPECT_EQ(p.whole, c.place.whole);
    // Black only on one axis, and evenly on both sides of it.
    EXPECT_TRUE(p.width == c.width || p.height == c.height);
    EXPECT_LE(c.width - p.width - 2 * p.x, 1);
    EXPECT_LE(c.height - p.height - 2 * p.y, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PlaceTest,
    ::testing::Values(PlaceCase{"W640x480", 640, 480, {0, 0, 640, 480, 1, true}},
                      PlaceCase{"W1280x960", 1280, 960, {0, 0, 1280, 960, 2, true}},
                      PlaceCase{"W1300x960", 1300, 960, {10, 0, 1280, 960, 2, true}},
                      PlaceCase{"W640x1000", 640, 1000, {0, 260, 640, 480, 1, true}},
                      PlaceCase{"W2560x1440", 2560, 1440, {320, 0, 1920, 1440, 3, true}},
                      PlaceCase{"W800x600", 800, 600, {0, 0, 800, 600, 2, false}},
                      PlaceCase{"W1600x900", 1600, 900, {200, 0, 1200, 900, 2, false}},
                      PlaceCase{"W1920x1080", 1920, 1080, {240, 0, 1440, 1080, 3, false}},
                      PlaceCase{"W1366x768", 1366, 768, {171, 0, 1024, 768, 2, false}},
                      PlaceCase{"W1000x2000", 1000, 2000, {0, 625, 1000, 750, 2, false}},
                      PlaceCase{"W3840x2160", 3840, 2160, {480, 0, 2880, 2160, 5, false}}),
    case_name);

// The middle of every screen pixel's rectangle in the window maps back to
// that pixel, at whole and at other scales; the bars map to nothing.
TEST(ScreenPoint, EveryPixelComesBackFromItsPlace) {
    for (auto [width, height] : {std::pair{640, 480}, {1280, 960}, {800, 600}, {1600, 900},
                                 {1366, 768}, {1000, 2000}}) {
        ScreenPlace p = place_screen(width, height);
        double sx = p.width / 640.0, sy = p.height / 480.0;
        int bad = 0;
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            for (int y = 0; y < SCREEN_HEIGHT; y += 7) {
                int mx = -1, my = -1;
                bool on = screen_point_at(p, p.x + (x + 0.5) * sx, p.y + (y + 0.5) * sy, &mx, &my);
                bad += !on || mx != x || my != y;
            }
        EXPECT_EQ(bad, 0) << width << " x " << height;
        int mx, my;
        EXPECT_FALSE(screen_point_at(p, p.x - 0.5, p.y + 1, &mx, &my)) << width << " x " << height;
        EXPECT_FALSE(screen_point_at(p, p.x + 1, p.y + p.height + 0.5, &mx, &my));
        EXPECT_TRUE(screen_point_at(p, p.x + p.width - 0.01, p.y + p.height - 0.01, &mx, &my));
        EXPECT_EQ(mx, 639);
        EXPECT_EQ(my, 479);
    }
}

// At 1600 x 900 the screen stands 200 pixels in, 1.875 window pixels to a
// screen pixel.
TEST(ScreenPoint, KnownPositionsAt1600By900) {
    ScreenPlace p = place_screen(1600, 900);
    struct { double px, py; int x, y; } cases[] = {
        {200, 0, 0, 0}, {201.874, 1.874, 0, 0}, {201.875, 1.875, 1, 1},
        {200 + 1.875 * 101.5, 1.875 * 178.5, 101, 178}, {1399.9, 899.9, 639, 479}};
    for (auto c : cases) {
        int x = -1, y = -1;
        EXPECT_TRUE(screen_point_at(p, c.px, c.py, &x, &y));
        EXPECT_EQ(x, c.x) << c.px;
        EXPECT_EQ(y, c.y) << c.py;
    }
}

}  // namespace
