// The headless backend as the other tests rely on it: the Print Screen
// request at a chosen moment, run inside the drawing call and never twice at
// once, scripted keys, injected failures and the captured end.
#include "support/harness.h"

#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace {

class HeadlessTest : public OrxTest {};

long writes_seen_by_handler;
int handler_runs;

// Acts as the interrupt menu does: reads a key, draws, and meanwhile asks
// for Print Screen again, which must not start it a second time.
void menu_like_handler() {
    ++handler_runs;
    writes_seen_by_handler = headless_pixel_writes();
    read_key();
    headless_print_screen_after(1);
    put_pixel(0, 0, 5);
    headless_print_screen_now();
}

}  // namespace

TEST_F(HeadlessTest, PrintScreenRunsTheHandlerInsideTheDrawingCallOnce) {
    handler_runs = 0;
    set_print_screen_handler(menu_like_handler);
    headless_keys({'x', 'y'});
    headless_print_screen_after(5);
    for (int i = 0; i < 10; ++i)
        put_pixel(10 + i, 10, 1);
    EXPECT_EQ(handler_runs, 1);
    EXPECT_EQ(writes_seen_by_handler, 5);       // suspended right after the fifth write
    EXPECT_EQ(headless_pixel(19, 10), 1);        // and the drawing went on afterwards
    EXPECT_EQ(headless_pixel(0, 0), 5);
    EXPECT_EQ(headless_keys_left(), 1);
    // A request after the handler has ended runs it again.
    headless_print_screen_now();
    EXPECT_EQ(handler_runs, 2);
    EXPECT_EQ(headless_screenshots_taken(), 0);
}

TEST_F(HeadlessTest, TheHandlerInForceAtStartIsTheScreenshotAndCanBePutBack) {
    PrintScreenHandler saved = get_print_screen_handler();
    EXPECT_EQ(saved, platform_screenshot);
    set_print_screen_handler(menu_like_handler);
    set_print_screen_handler(saved);
    headless_print_screen_after(1);
    put_pixel(1, 1, 1);
    EXPECT_EQ(headless_screenshots_taken(), 1);
}

TEST_F(HeadlessTest, AnEmptyKeyScriptEndsTheRunUnlessADefaultIsSet) {
    headless_key_extended(72);
    headless_key_text("A");
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(read_key(), 72);
    EXPECT_EQ(read_key(), 'A');
    EXPECT_FALSE(key_waiting());
    headless_expect_keys_to_run_dry(true);
    EXPECT_EQ(run_program([] { read_key(); }), HEADLESS_KEYS_EXHAUSTED);
    headless_set_default_key(27);
    EXPECT_EQ(read_key(), 27);
}

// Running dry is reported unless the caller said it expects it, and a reset
// takes that back.
TEST_F(HeadlessTest, AnUnexpectedlyEmptyKeyScriptIsReported) {
    const std::string report = "headless: a key was read but the key script is empty\n";
    struct Case {
        bool expected;
        bool reset_after;
        std::string message;
    } cases[] = {{false, false, report}, {true, false, ""}, {true, true, report}};
    for (const Case &c : cases) {
        headless_reset();
        headless_expect_keys_to_run_dry(c.expected);
        if (c.reset_after)
            headless_reset();
        testing::internal::CaptureStderr();
        int status = run_program([] { read_key(); });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.expected << c.reset_after;
        EXPECT_EQ(status, HEADLESS_KEYS_EXHAUSTED);
    }
}

TEST_F(HeadlessTest, InjectedFailuresAndTheEnd) {
    headless_fail_screen_attempts(1, "primary refused");
    EXPECT_FALSE(platform_open_screen(0));
    EXPECT_STREQ(platform_screen_error(), "primary refused");
    EXPECT_TRUE(platform_open_screen(1));
    EXPECT_TRUE(headless_screen_open());
    headless_fail_allocation(2);
    void *first = far_alloc(10);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(far_alloc(10), nullptr);
    far_free(first);
    platform_print("said");
    EXPECT_EQ(run_program([] { platform_exit(3); }), 3);
    EXPECT_FALSE(headless_screen_open());
    EXPECT_EQ(headless_stdout(), "said");
}

TEST_F(HeadlessTest, PixelsOffTheScreenAreIgnoredAndLinesIncludeBothEnds) {
    put_pixel(-1, 0, 9);
    put_pixel(SCREEN_WIDTH, 0, 9);
    EXPECT_EQ(get_pixel(-1, 0), 0);
    EXPECT_EQ(count_colour(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, 9), 0);
    platform_line(5, 5, 1, 3, 4);
    EXPECT_EQ(headless_pixel(5, 5), 4);
    EXPECT_EQ(headless_pixel(1, 3), 4);
    platform_bar(638, 478, 700, 500, 6);
    EXPECT_EQ(count_colour(630, 470, 639, 479, 6), 4);
}

// A run that ends in the middle of a save leaves no temporary file behind.
TEST_F(HeadlessTest, EndingDuringASaveDiscardsIt) {
    write_file_bytes("pic.orx", {1, 2, 3});
    EXPECT_EQ(run_program([] {
                  PlatformFile *file = file_create("pic.orx");
                  file_write(file, "abcd", 4);
                  platform_exit(0);
              }),
              0);
    int entries = 0;
    for (const auto &entry : std::filesystem::directory_iterator("."))
        entries += entry.path().filename() == "pic.orx" ? 1 : 100;
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(read_file_bytes("pic.orx"), (std::vector<uint8_t>{1, 2, 3}));
}
