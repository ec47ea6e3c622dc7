// NEW on its own: the overview's header, names and info box, and the Print
// Screen key keeping its ordinary meaning while the overview is computed.
#include <cstring>
#include <filesystem>

#include "state/state.h"
#include "ui/crosshair.h"
#include "ui/interrupt_menu.h"
#include "ui/overview.h"
#include "ui/ui_fixtures.h"

namespace {

// NEW ends in work mode, which waits for keys until the script runs out.
class OverviewTest : public StartedTest {
  protected:
    void SetUp() override {
        StartedTest::SetUp();
        headless_expect_keys_to_run_dry(true);
    }
};

TEST_F(OverviewTest, NewSavesAllOrxAndOpensItInWorkMode) {
    std::strcpy(current_name, "old.orx");
    std::strcpy(picture_header.parent_name, "OLDPARENT.ORX");
    // Work mode waits for a key once the picture is made.
    EXPECT_EQ(run_program(new_overview_picture), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_STREQ(current_name, "ALL.orx");
    EXPECT_EQ(work_cursor.cursor_x, 200);
    EXPECT_EQ(work_cursor.cursor_y, 200);
    std::vector<uint8_t> bytes = read_file_bytes("all.orx");
    ASSERT_GE(bytes.size(), 68u);
    const uint8_t top[10] = {0x00, 0xB0, 0x1C, 0x5A, 0x64, 0x3B, 0xDF, 0x9F, 0xFF, 0x3F};
    EXPECT_EQ(std::memcmp(&bytes[10], top, 10), 0) << "1.249 as the widened double";
    EXPECT_EQ(bytes[40], 150);
    EXPECT_EQ(bytes[48], 0) << "no parent";
    EXPECT_TRUE(shows_text(500, 272, "ALL", colour_text, 0));
    EXPECT_EQ(count_colour(500, 285, 630, 300, 0), 131 * 16) << "the origin field is empty";
}

TEST_F(OverviewTest, PrintScreenTakesAScreenshotNotTheInterruptMenu) {
    // As right after an abandoned zoom, whose handler may still be bound.
    set_print_screen_handler(interrupt_menu);
    headless_print_screen_after(5000);
    EXPECT_EQ(run_program(new_overview_picture), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(get_print_screen_handler(), saved_print_screen_vector);
    EXPECT_EQ(headless_screenshots_taken(), 1);
    const std::vector<uint8_t> made = read_file_bytes("all.orx");
    EXPECT_EQ(made, overview_file_bytes()) << "computed to its end, as without the request";
}

}  // namespace
