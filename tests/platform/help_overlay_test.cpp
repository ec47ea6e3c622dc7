// The key help drawn over a copy of the screen: inside its box, in the
// interface colours, with long texts wrapped instead of cut.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/help_overlay.h"
#include "platform/platform.h"

namespace {

const uint32_t UNTOUCHED = 0x12345678u;

struct Drawn {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(SCREEN_WIDTH * SCREEN_HEIGHT, UNTOUCHED);
    uint32_t colours[256];
    uint8_t glyphs[256 * 16];
};

// Every glyph but the space a full 8 x 16 block: each character shows as
// its cell.
void draw(Drawn &d, const char *text) {
    for (int i = 0; i < 256; ++i)
        d.colours[i] = 0xFF000000u | static_cast<uint32_t>(i);
    for (int i = 0; i < 256 * 16; ++i)
        d.glyphs[i] = i / 16 == ' ' ? 0 : 0xFF;
    draw_help_overlay(d.pixels.data(), SCREEN_WIDTH, d.colours, text, HelpFont{d.glyphs, 255});
}

// Which colour indices stand in a row of the screen.
std::set<uint32_t> row_colours(const Drawn &d, int y) {
    std::set<uint32_t> seen;
    for (int x = 0; x < SCREEN_WIDTH; ++x)
        seen.insert(d.pixels[y * SCREEN_WIDTH + x] & 0xFF);
    return seen;
}

TEST(HelpOverlay, StaysInsideItsFramedBox) {
    Drawn d;
    draw(d, "Work mode: a heading\narrows\tmove the crosshair\nEsc\tback");
    int top = SCREEN_HEIGHT, bottom = -1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (d.pixels[y * SCREEN_WIDTH + x] != UNTOUCHED) {
                EXPECT_GE(x, 16);
                EXPECT_LE(x, 623);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LT(top, bottom);
    EXPECT_EQ(d.pixels[top * SCREEN_WIDTH + 16] & 0xFF, 255u) << "framed in colour_frame";
    EXPECT_EQ(d.pixels[(top + 5) * SCREEN_WIDTH + 20] & 0xFF, 252u) << "on colour_background";
    EXPECT_LE(std::abs(top - (SCREEN_HEIGHT - 1 - bottom)), 1) << "centred";
}

// Heading in colour_accent, keys in colour_text, what they do in colour_label.
TEST(HelpOverlay, KeysAndTheirMeaningsInTheInterfaceColours) {
    Drawn d;
    draw(d, "H\nk\tdoes");
    std::set<uint32_t> all;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (uint32_t c : row_colours(d, y))
            all.insert(c);
    for (uint32_t colour : {251u, 252u, 253u, 254u, 255u})
        EXPECT_TRUE(all.count(colour)) << colour;
}

// A long meaning goes on under itself on the next rows, none cut off.
TEST(HelpOverlay, LongTextsWrapAtSpaces) {
    Drawn shorter, longer;
    draw(shorter, "H\nk\tword");
    std::string many = "H\nk\t";
    for (int i = 0; i < 30; ++i)
        many += "word ";
    draw(longer, many.c_str());
    auto label_cells = [](const Drawn &d) {
        long n = 0;
        for (uint32_t p : d.pixels)
            n += (p & 0xFF) == 251u && p != UNTOUCHED;
        return n / (8 * 16);
    };
    EXPECT_EQ(label_cells(shorter), 4);
    EXPECT_EQ(label_cells(longer), 30 * 4) << "every word drawn";
    int label_rows = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        label_rows += row_colours(longer, y).count(251u);
    EXPECT_EQ(label_rows, 3 * 16) << "ten words to a row";
}

}  // namespace
