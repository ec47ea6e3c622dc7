// The six palettes and colour cycling: the telling entries of every
// palette, what all of them share, the order palettes are shown in, and
// which registers the animation writes, with what, and how it ends.
#include "display_fixture.h"

#include <cstring>
#include <vector>

#include "display/cycle.h"
#include "display/palette.h"
#include "state/state.h"

namespace {

const uint8_t *entry(int palette, int e) { return palette_table + PALETTE_BYTES * palette + 3 * e; }

std::vector<uint8_t> rgb(const uint8_t *p) { return {p[0], p[1], p[2]}; }

std::vector<uint8_t> register_rgb(int reg) { return rgb(headless_registers() + 3 * reg); }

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

// ---- colour cycling ----------------------------------------------------------------

namespace {

enum { TAB = 9, ESC = 27 };
const int UNTOUCHED[] = {0, 251, 252, 253, 254, 255};

class CycleTest : public DisplayTest {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // Palette 3 on show (number 4), whose entry 250 is not black.
        for (int i = 0; i < 4; ++i)
            show_next_palette();
        // Marks in the registers the animation must never write.
        for (int reg : UNTOUCHED)
            set_colour_register(reg, 1, 2, 3);
        writes_before = headless_register_writes();
    }
    long writes_since_setup() { return headless_register_writes() - writes_before; }
    long writes_before = 0;
};

}  // namespace

// Plain keys are each read after one register; the last Tab pauses, and the
// empty script then ends the run mid-animation so the registers can be read.
TEST_F(CycleTest, RegistersTakeTheShiftedEntriesAndLeaveTheOthersAlone) {
    headless_expect_keys_to_run_dry(true);
    struct Case {
        int keys_before_pause, last_register, expected_entry;
    } cases[] = {
        {0, 1, 51},        // shift 50
        {249, 250, 50},    // 300 wraps to 50
        {250, 1, 101},     // next pass, shift 100
        {1248, 249, 249},  // shift 250: the palette's own colour ...
        {1249, 250, 0},    // ... except 250, which shows entry 0
        {1250, 1, 51},     // back to shift 50
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys_before_pause << " keys before Tab");
        writes_before = headless_register_writes();
        headless_keys(std::vector<int>(c.keys_before_pause, 'a'));
        headless_keys({TAB});
        EXPECT_EQ(run_program(cycle_colours), HEADLESS_KEYS_EXHAUSTED);
        EXPECT_EQ(headless_keys_left(), 0);
        EXPECT_EQ(writes_since_setup(), c.keys_before_pause + 1);
        EXPECT_EQ(register_rgb(c.last_register), rgb(entry(3, c.expected_entry)));
        for (int reg : UNTOUCHED)
            EXPECT_EQ(register_rgb(reg), (std::vector<uint8_t>{1, 2, 3})) << "register " << reg;
    }
}

// Esc ends the animation, running or paused; other keys neither pause nor
// stop it and are used up; Tab while paused resumes with the next register.
TEST_F(CycleTest, EscRestoresTheShownPaletteAndErasesTheHint) {
    struct Case {
        std::vector<int> keys;
        long registers_set;
    } cases[] = {
        {{ESC}, 1},
        {{'a', 0, 72, ESC}, 4},
        {{TAB, 'x', 0, 'y', ESC}, 1},
        {{TAB, 'x', TAB, 'b', ESC}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys");
        writes_before = headless_register_writes();
        headless_keys(c.keys);
        EXPECT_EQ(run_program(cycle_colours), -1);
        EXPECT_EQ(headless_keys_left(), 0);
        EXPECT_EQ(writes_since_setup(), c.registers_set);
        EXPECT_EQ(std::memcmp(headless_registers(), entry(3, 0), PALETTE_BYTES), 0);
        EXPECT_EQ(count_colour(0, 0, 639, 479, 0), 640L * 480);
        EXPECT_EQ(current_palette, 4);
    }
}

TEST_F(CycleTest, HintStandsOnTheNoteLineWhileCycling) {
    headless_expect_keys_to_run_dry(true);
    headless_keys({TAB});
    EXPECT_EQ(run_program(cycle_colours), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_GT(count_colour(70, 56, 70 + 8 * 32 - 1, 71, colour_text), 100);
    EXPECT_EQ(count_colour(0, 0, 639, 479, colour_text), count_colour(70, 56, 70 + 8 * 32 - 1, 71, colour_text));
}
