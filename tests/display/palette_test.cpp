// The six palettes: the telling entries of every palette, what all of them
// share and the order palettes are shown in.
#include "display_fixture.h"

#include <cstring>
#include <vector>

#include "display/palette.h"
#include "state/state.h"

namespace {

const uint8_t *entry(int palette, int e) { return palette_table + PALETTE_BYTES * palette + 3 * e; }

std::vector<uint8_t> rgb(const uint8_t *p) { return {p[0], p[1], p[2]}; }

}  // namespace

TEST_F(DisplayTest, PalettesHaveTheirTellingEntries) {
    struct Row {
        int palette, entry;
        uint8_t r, g, b;
    } rows[] = {
        {0, 1, 0, 0, 1},     {0, 42, 0, 0, 42},   {0, 43, 0, 1, 43},     {0, 85, 1, 43, 43},
        {0, 127, 43, 43, 43}, {0, 128, 43, 43, 42}, {0, 170, 43, 43, 0}, {0, 171, 43, 42, 0},
        {0, 214, 42, 0, 0},  {0, 250, 6, 0, 0},
        {1, 1, 50, 49, 50},  {1, 2, 49, 50, 49},  {1, 3, 50, 49, 49},    {1, 4, 49, 49, 50},
        {1, 5, 49, 49, 49},  {1, 6, 49, 48, 49},  {1, 246, 1, 0, 1},     {1, 250, 0, 0, 0},
        {2, 1, 0, 0, 0},     {2, 2, 0, 0, 1},     {2, 63, 0, 0, 31},     {2, 64, 0, 0, 31},
        {2, 65, 0, 1, 32},   {2, 127, 0, 32, 63}, {2, 128, 0, 32, 63},   {2, 129, 0, 31, 62},
        {2, 190, 0, 0, 32},  {2, 250, 0, 0, 2},
        {3, 1, 10, 10, 10},  {3, 26, 60, 10, 10}, {3, 27, 60, 10, 11},   {3, 28, 60, 11, 11},
        {3, 127, 60, 60, 61}, {3, 128, 60, 60, 60}, {3, 129, 60, 59, 60}, {3, 130, 59, 59, 60},
        {3, 250, 19, 19, 20},
        {4, 2, 1, 0, 0},     {4, 99, 49, 0, 0},   {4, 100, 49, 0, 0},    {4, 102, 49, 1, 0},
        {4, 250, 49, 50, 0},
        {5, 63, 31, 0, 0},   {5, 65, 32, 1, 0},   {5, 127, 63, 32, 0},   {5, 189, 32, 1, 0},
        {5, 190, 32, 0, 0},  {5, 250, 2, 0, 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ(rgb(entry(row.palette, row.entry)), (std::vector<uint8_t>{row.r, row.g, row.b}))
            << "palette " << row.palette << " entry " << row.entry;
}

TEST_F(DisplayTest, PalettesShareBlackAndTheInterfaceColoursAndStayWithin63) {
    const std::vector<uint8_t> shared[] = {
        {0, 0, 0}, {43, 43, 43}, {5, 0, 20}, {50, 43, 0}, {43, 13, 0}, {20, 35, 54}};
    const int shared_entries[] = {0, 251, 252, 253, 254, 255};
    for (int p = 0; p < PALETTES; ++p)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(rgb(entry(p, shared_entries[i])), shared[i]) << "palette " << p;
    // 63 is reached only by palette 2's blue and palette 5's red at 127, 128.
    int sixty_threes = 0;
    for (int p = 0; p < PALETTES; ++p)
        for (int e = 0; e < 256; ++e)
            for (int c = 0; c < 3; ++c) {
                uint8_t v = entry(p, e)[c];
                EXPECT_LE(v, 63);
                if (v == 63) {
                    ++sixty_threes;
                    EXPECT_TRUE((p == 2 && c == 2) || (p == 5 && c == 0)) << p << " " << e;
                    EXPECT_TRUE(e == 127 || e == 128) << p << " " << e;
                }
            }
    EXPECT_EQ(sixty_threes, 4);
}

// Start-up shows palette 0; every change shows the next, wrapping after 5.
TEST_F(DisplayTest, PaletteChangesStepThroughAllSixAndWrap) {
    const int expected_shown[] = {0, 1, 2, 3, 4, 5, 0};
    const int expected_number[] = {1, 2, 3, 4, 5, 6, 1};
    for (int i = 0; i < 7; ++i) {
        show_next_palette();
        EXPECT_EQ(std::memcmp(headless_registers(), entry(expected_shown[i], 0), PALETTE_BYTES), 0)
            << "after " << i << " changes";
        EXPECT_EQ(shown_palette_number(), expected_number[i]);
    }
}
