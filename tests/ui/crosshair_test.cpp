// The crosshair cursors over a picture made for the purpose: every pixel of
// the picture area has a colour of its own neighbourhood and every cell a
// record of known counts, so that a saved, magnified or read-back value
// that comes from the wrong place shows.
#include <cstdio>
#include <cstring>

#include "display/screen.h"
#include "engine/iterate.h"
#include "state/state.h"
#include "store/pool.h"
#include "ui/crosshair.h"
#include "ui/ui_fixtures.h"

namespace {

enum { DEPTH = 150 };

uint8_t picture_colour(int x, int y) { return static_cast<uint8_t>(1 + (x * 7 + y * 3) % 250); }
int16_t point_count(int x, int y) { return static_cast<int16_t>(1 + (x * 3 + y * 5) % DEPTH); }
int16_t uniform_count(int i, int j) { return static_cast<int16_t>(1 + (i * 11 + j) % DEPTH); }

bool uniform_cell(int i, int j) { return (i + j) % 2 == 0; }

// The count the base picture holds for point (x, y).
int16_t base_count(int x, int y) {
    return uniform_cell(x / 10, y / 10) ? uniform_count(x / 10, y / 10) : point_count(x, y);
}

void record_computed_cell(int i, int j, int16_t (*count)(int, int)) {
    pool_begin_cell(static_cast<int16_t>(10 * i), static_cast<int16_t>(10 * j));
    for (int a = 0; a < 10; ++a)
        for (int b = 0; b < 10; ++b)
            pool_put(count(10 * i + a, 10 * j + b));
}

// Points 0 ... 400 painted, rows and column 400 on the frame as a
// computation leaves them; cells alternately uniform and computed.
void make_test_picture() {
    picture_header.depth = DEPTH;
    for (int y = 0; y <= 400; ++y)
        for (int x = 0; x <= 400; ++x)
            put_pixel(x + 1, y + 78, picture_colour(x, y));
    pool_reset();
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            if (uniform_cell(i, j))
                pool_record_block(static_cast<int16_t>(10 * i), static_cast<int16_t>(10 * j),
                                  uniform_count(i, j));
            else
                record_computed_cell(i, j, point_count);
        }
    pool_finish();
}

class CrosshairTest : public StartedTest {
  protected:
    void SetUp() override {
        StartedTest::SetUp();
        draw_magnifier_frame();
        make_test_picture();
    }
};

std::vector<uint8_t> picture_area() { return screen_rect(0, 77, 401, 478); }

// The readout's number cells left of the swatch show exactly text, and the
// swatch is filled with its colour.
bool readout_shows(const char *text, uint8_t swatch) {
    return area_shows_text(415, 181, 469, 203, 420, 188, text, colour_text, 0) &&
           count_colour(470, 184, 486, 200, swatch) == 17 * 17;
}

std::string number_text(long value) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", value);
    return text;
}

bool lines_drawn_at(int x, int y) {
    return count_colour(x + 1, 78, x + 1, 477, colour_accent) == 400 &&
           count_colour(1, y + 78, 400, y + 78, colour_accent) == 400;
}

struct Point {
    int16_t x, y;
};

TEST_F(CrosshairTest, MovesAndEraseLeaveThePictureExactlyAsItWas) {
    const std::vector<std::vector<Point>> paths = {
        {{200, 200}},
        {{0, 0}},
        {{399, 399}},
        {{5, 7}, {5, 7}},
        {{10, 10}, {11, 10}, {11, 12}, {300, 20}, {0, 399}},
    };
    for (const auto &path : paths) {
        const std::vector<uint8_t> before = picture_area();
        for (Point p : path)
            crosshair_move(work_cursor, p.x, p.y);
        Point last = path.back();
        EXPECT_TRUE(lines_drawn_at(last.x, last.y));
        // The lines stop short of the frame; the frame's pixels stay.
        EXPECT_EQ(headless_pixel(last.x + 1, 478), picture_colour(last.x, 400));
        EXPECT_EQ(headless_pixel(401, last.y + 78), picture_colour(400, last.y));
        crosshair_erase(work_cursor);
        EXPECT_EQ(picture_area(), before) << "path ending at " << last.x << "," << last.y;
        crosshair_reset(work_cursor);
    }
}

TEST_F(CrosshairTest, MagnifierShowsThePixelsUnderTheLinesNotTheLines) {
    const Point points[] = {{200, 200}, {0, 0}, {399, 399}, {3, 395}, {250, 37}};
    for (Point p : points) {
        // What the screen holds without the last cursor's lines, which the
        // move takes away first; outside the screen, black.
        crosshair_erase(work_cursor);
        uint8_t expected[17][17];
        for (int i = -8; i <= 8; ++i)
            for (int j = -8; j <= 8; ++j) {
                int sx = p.x + 1 + i, sy = p.y + 78 + j;
                bool on_screen = sx >= 0 && sy >= 0 && sx < 640 && sy < 480;
                expected[i + 8][j + 8] = on_screen ? headless_pixel(sx, sy) : 0;
            }
        crosshair_move(work_cursor, p.x, p.y);
        for (int i = -8; i <= 8; ++i)
            for (int j = -8; j <= 8; ++j) {
                int left = 451 + 5 * i, top = 116 + 5 * j;
                EXPECT_EQ(count_colour(left, top, left + 3, top + 3, expected[i + 8][j + 8]), 16)
                    << "square " << i << "," << j << " at point " << p.x << "," << p.y;
            }
    }
}

TEST_F(CrosshairTest, ReadoutTakesTheCountFromTheCellsRecord) {
    // Cell [12][4] recorded again with counts 500 + position: the readout
    // for (123, 45) must find position 35 of the latest record.
    picture_header.depth = 1000;
    record_computed_cell(12, 4, [](int x, int y) {
        return static_cast<int16_t>(500 + (x % 10) * 10 + y % 10);
    });
    pool_record_block(50, 390, 77);
    struct Case {
        Point point;
        int16_t count;
    } cases[] = {
        {{123, 45}, 535},
        {{120, 40}, 500},
        {{129, 49}, 599},
        {{57, 391}, 77},                           // uniform, recorded again
        {{31, 20}, base_count(31, 20)},            // computed cell [3][2]
        {{399, 399}, base_count(399, 399)},        // uniform cell [39][39]
        {{51, 50}, base_count(51, 50)},            // uniform cell [5][5]
    };
    for (const Case &c : cases) {
        crosshair_move(work_cursor, c.point.x, c.point.y);
        EXPECT_TRUE(readout_shows(number_text(c.count).c_str(),
                                  static_cast<uint8_t>(colour_of(c.count))))
            << "point " << c.point.x << "," << c.point.y;
        EXPECT_EQ(work_cursor.shown, c.count);
    }
}

TEST_F(CrosshairTest, PointsThatDidNotEscapeShowTheDepthInBlack) {
    pool_record_block(100, 100, DEPTH + 1);
    record_computed_cell(21, 20, [](int x, int) { return static_cast<int16_t>(x % 2 ? DEPTH + 1 : 0); });
    struct Case {
        Point point;
        uint8_t swatch;
    } cases[] = {
        {{105, 104}, 0},                                      // uniform inside cell
        {{211, 200}, 0},                                      // inside point of a computed cell
        {{210, 200}, static_cast<uint8_t>(colour_of(0))},     // a stored 0 reads as the depth too
    };
    for (const Case &c : cases) {
        crosshair_move(work_cursor, c.point.x, c.point.y);
        EXPECT_TRUE(readout_shows("150", c.swatch)) << "point " << c.point.x << "," << c.point.y;
        EXPECT_EQ(work_cursor.shown, DEPTH);
    }
}

TEST_F(CrosshairTest, ProbeValueIsShownAndErasedExactly) {
    const int16_t count = base_count(51, 50);
    crosshair_move(work_cursor, 51, 50);
    crosshair_show_probe(work_cursor, 999999);
    EXPECT_TRUE(readout_shows("999999", 0));
    EXPECT_EQ(work_cursor.shown, -2);
    EXPECT_TRUE(lines_drawn_at(51, 50)) << "a probe leaves the crosshair alone";

    crosshair_show_probe(work_cursor, 12);
    EXPECT_TRUE(readout_shows("12", 0)) << "the second probe erases the first";

    crosshair_show_probe(work_cursor, 999999);
    crosshair_move(work_cursor, 51, 50);
    EXPECT_TRUE(readout_shows(number_text(count).c_str(), static_cast<uint8_t>(colour_of(count))));
}

TEST_F(CrosshairTest, CellWithoutRecordShowsABlankReadout) {
    CellIndex[20][20] = {-1, -1};
    crosshair_move(work_cursor, 51, 50);
    crosshair_move(work_cursor, 205, 206);
    EXPECT_TRUE(readout_shows("", 0));
    EXPECT_EQ(work_cursor.shown, -1);
    EXPECT_TRUE(lines_drawn_at(205, 206));

    crosshair_move(work_cursor, 51, 50);
    const int16_t count = base_count(51, 50);
    EXPECT_TRUE(readout_shows(number_text(count).c_str(), static_cast<uint8_t>(colour_of(count))));
}

TEST_F(CrosshairTest, DamagedCountShowsABlankReadoutThatTheNextMoveClears) {
    record_computed_cell(20, 20, [](int, int) { return int16_t{-1}; });
    crosshair_move(work_cursor, 51, 50);
    crosshair_move(work_cursor, 205, 206);
    EXPECT_TRUE(readout_shows("", 0));

    crosshair_move(work_cursor, 51, 50);
    const int16_t count = base_count(51, 50);
    EXPECT_TRUE(readout_shows(number_text(count).c_str(), static_cast<uint8_t>(colour_of(count))));
}

TEST_F(CrosshairTest, UniformRecordOfAnotherCellEndsTheProgram) {
    const Point wrong_corners[] = {{40, 30}, {30, 40}};
    for (Point corner : wrong_corners) {
        pool_record_block(corner.x, corner.y, 5);
        CellIndex[3][3] = CellIndex[corner.x / 10][corner.y / 10];
        headless_keys({'x'});
        EXPECT_EQ(run_program([] { crosshair_move(work_cursor, 33, 35); }), 0);
        EXPECT_EQ(headless_keys_left(), 0) << "the message waits for one key";
        EXPECT_TRUE(shows_text(3, 60, "Error - Picture data damaged - Fatal.", colour_accent, 0));
    }
}

TEST_F(CrosshairTest, ErasedZoomCursorBringsBackTheWorkCrosshair) {
    crosshair_move(work_cursor, 200, 200);
    const std::vector<uint8_t> with_work_cursor = picture_area();
    crosshair_reset(zoom_cursor);
    crosshair_move(zoom_cursor, 200, 200);
    crosshair_move(zoom_cursor, 260, 250);
    EXPECT_TRUE(lines_drawn_at(260, 250));
    crosshair_erase(zoom_cursor);
    EXPECT_EQ(picture_area(), with_work_cursor);
}

TEST_F(CrosshairTest, ResetForgetsTheLinesOnTheScreen) {
    crosshair_move(work_cursor, 10, 10);
    crosshair_reset(work_cursor);
    crosshair_move(work_cursor, 50, 60);
    EXPECT_EQ(headless_pixel(11, 78 + 300), colour_accent);
    EXPECT_EQ(headless_pixel(11 + 200, 88), colour_accent);
    EXPECT_TRUE(lines_drawn_at(50, 60));
}

TEST_F(CrosshairTest, MagnifierFrameOutlinesTheCentreRowAndColumn) {
    struct Pixel {
        int x, y;
        uint8_t colour;
    } pixels[] = {
        {404, 117, colour_accent},     {502, 118, colour_accent},      // bar ends
        {430, 117, colour_background}, {452, 100, colour_background},  // bar fills
        {452, 115, colour_accent},     {452, 120, colour_accent},      // lines over the column
        {450, 66, colour_accent},      {455, 166, colour_accent},
        {414, 190, colour_frame},      {492, 190, colour_frame},       // readout box
    };
    for (const Pixel &p : pixels)
        EXPECT_EQ(headless_pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_EQ(count_colour(415, 181, 491, 203, 0), 77 * 23);
}

}  // namespace
