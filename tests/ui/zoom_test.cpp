// The zoom dialogue through the headless backend: sizing in both step modes,
// the child header to the last bit, the name and depth fields, cancelling,
// and the saved child equal to what orxtool makes of the same square.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>

#include "display/panel.h"
#include "display/screen.h"
#include "state/state.h"
#include "store/picture_file.h"
#include "support/case_name.h"
#include "ui/crosshair.h"
#include "ui/menu.h"
#include "ui/work_fixtures.h"
#include "ui/work_mode.h"
#include "ui/zoom.h"

namespace {

// The overview loaded, the work cursor drawn at the corner as work mode
// leaves it when the dialogue opens.
class ZoomTest : public StartedTest {
  protected:
    void SetUp() override {
        StartedTest::SetUp();
        compute_overview_file();
        load_for_work_test("all.orx");
    }
    void draw_work_cursor(int16_t x, int16_t y) {
        crosshair_reset(work_cursor);
        crosshair_move(work_cursor, x, y);
    }
};

struct SizingCase {
    const char *name;
    int16_t x0, y0;
    JumpMode jump_mode;
    Keys keys;
    int16_t size;
};
void PrintTo(const SizingCase &c, std::ostream *os) { *os << c.name; }

class SizingTest : public ZoomTest, public ::testing::WithParamInterface<SizingCase> {};

// The square grows and shrinks on its diagonal; a 20-point step past point
// 399 is refused. An empty name then cancels, leaving the child's origin.
TEST_P(SizingTest, SideOfTheAcceptedSquare) {
    const SizingCase &c = GetParam();
    set_jump_mode(c.jump_mode);
    draw_work_cursor(c.x0, c.y0);
    headless_keys(c.keys + Keys{KEY_ENTER, KEY_ENTER});
    int16_t result;
    run_zoom_dialogue(c.x0, c.y0, &result);
    EXPECT_EQ(result, ZOOM_CANCELLED);
    EXPECT_EQ(picture_header.origin_size, -c.size);
    EXPECT_EQ(picture_header.origin_x, c.x0);
    EXPECT_EQ(picture_header.origin_y, c.y0);
    EXPECT_EQ(zoom_cursor.cursor_x, c.x0 + c.size);
    EXPECT_EQ(zoom_cursor.cursor_y, c.y0 + c.size);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SizingTest,
    ::testing::Values(
        SizingCase{"GrowOneByOne", 200, 200, JUMP_OFF, rep(KEY_DOWN, 3), 3},
        SizingCase{"RightGrowsUpShrinks", 200, 200, JUMP_OFF, rep(KEY_RIGHT, 3) + Keys{KEY_UP}, 2},
        SizingCase{"NoShrinkBelowZero", 200, 200, JUMP_OFF, Keys{KEY_UP, KEY_LEFT}, 0},
        SizingCase{"Corner390RefusesTwenty", 390, 100, JUMP_ON, Keys{KEY_DOWN, KEY_RIGHT}, 0},
        SizingCase{"Corner390GrowsToNine", 390, 100, JUMP_OFF, rep(KEY_DOWN, 12), 9},
        SizingCase{"TwentyBackToZero", 390, 100, JUMP_OFF, rep(KEY_DOWN, 9) + Keys{KEY_INSERT, KEY_UP}, 0},
        SizingCase{"TwentyPoints", 100, 40, JUMP_ON, rep(KEY_DOWN, 10), 200},
        SizingCase{"TwentyShrink", 100, 40, JUMP_ON, rep(KEY_DOWN, 10) + Keys{KEY_LEFT}, 180},
        SizingCase{"TwentyUpTo399", 379, 0, JUMP_ON, rep(KEY_DOWN, 3), 20},
        SizingCase{"TwentyRefusedBeforeTheEdge", 0, 0, JUMP_ON, rep(KEY_DOWN, 25), 380},
        SizingCase{"LettersAndIgnoredKeys", 200, 200, JUMP_OFF, Keys{'P', 'M', 'H', KEY_PGUP, KEY_PGDN, 0, 'x'}, 1}),
    case_name);

// Esc while sizing changes nothing: header, name, and the picture with the
// work crosshair exactly as before.
TEST_F(ZoomTest, EscWhileSizingChangesNothing) {
    draw_work_cursor(120, 150);
    std::vector<uint8_t> header = shared_header_bytes();
    std::vector<uint8_t> picture = screen_rect(1, 78, 400, 477);
    headless_keys(rep(KEY_DOWN, 30) + Keys{KEY_ESC});
    int16_t result;
    EXPECT_EQ(run_zoom_dialogue(120, 150, &result), PROGRAM_RETURNED);
    EXPECT_EQ(result, ZOOM_CANCELLED);
    EXPECT_EQ(shared_header_bytes(), header);
    EXPECT_STREQ(current_name, "all.orx");
    EXPECT_EQ(screen_rect(1, 78, 400, 477), picture);
}

// The example square of the overview: every value in 80-bit arithmetic from
// the parent's values. top is the widened double 1.249 minus 40 steps, not
// the extended value nearest 0.999.
TEST_F(ZoomTest, ChildHeaderOfTheOverviewSquare) {
    const PictureHeader parent = picture_header;
    press_child_dialogue("kid\r", 'n');
    int16_t result;
    run_zoom_dialogue(100, 40, &result);
    EXPECT_EQ(result, ZOOM_CANCELLED);
    long double x0 = 100, y0 = 40, side = 200;
    long double span = side * parent.step;
    EXPECT_EQ(picture_header.left, parent.left + x0 * parent.step);
    EXPECT_EQ(picture_header.top, parent.top - y0 * parent.step);
    EXPECT_NE(picture_header.top, 0.999L);
    EXPECT_EQ(picture_header.span, span);
    EXPECT_EQ(picture_header.step, span / 400.0f);
    EXPECT_NEAR(static_cast<double>(picture_header.left), -1.375, 1e-15);
    EXPECT_NEAR(static_cast<double>(picture_header.top), 0.999, 1e-15);
    EXPECT_NEAR(static_cast<double>(picture_header.step), 0.003125, 1e-18);
    EXPECT_EQ(picture_header.origin_x, 100);
    EXPECT_EQ(picture_header.origin_y, 40);
    EXPECT_EQ(picture_header.origin_size, -200);
    EXPECT_STREQ(picture_header.parent_name, "all.orx");
    EXPECT_EQ(picture_header.depth, 250);
    EXPECT_STREQ(current_name, "all.orx");
    EXPECT_EQ(count_colour(500, 267, 630, 300, colour_text), 0);
}

// One engine, one result: the dialogue's file is byte for byte orxtool's,
// and the child is the current picture afterwards.
TEST_F(ZoomTest, SavedChildEqualsOrxtoolZoom) {
    make_reference_child("reference");
    press_child_dialogue("dlg\r", 'Y');
    int16_t result;
    run_zoom_dialogue(100, 40, &result);
    EXPECT_EQ(result, ZOOM_NEW_PICTURE);
    EXPECT_STREQ(current_name, "dlg.orx");
    std::vector<uint8_t> saved = read_file_bytes("dlg.orx");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved, read_file_bytes("reference.orx"));
    EXPECT_EQ(shared_header_bytes(), file_header_bytes("dlg.orx"));
    EXPECT_EQ(get_print_screen_handler(), saved_print_screen_vector);
    EXPECT_TRUE(note_shows(""));
}

// The parent_name bytes after its terminator are those the field held: the
// name is copied as strcpy would.
TEST_F(ZoomTest, ParentNameKeepsTheBytesAfterItsTerminator) {
    std::memcpy(picture_header.parent_name, "abcdefghijklmnopqrs", 20);
    press_child_dialogue("kid\r", 'n');
    int16_t result;
    run_zoom_dialogue(100, 40, &result);
    EXPECT_EQ(std::memcmp(picture_header.parent_name, "all.orx\0ijklmnopqrs", 20), 0);
}

// Side 0 is a square of one point: span and step 0, every point the corner's
// value, so every cell is uniform (1,600 records of 8 bytes).
TEST_F(ZoomTest, SizeZeroGivesSpanAndStepZero) {
    headless_keys({KEY_ENTER});
    headless_key_text("zero\r50\ry");
    int16_t result;
    run_zoom_dialogue(200, 200, &result);
    EXPECT_EQ(result, ZOOM_NEW_PICTURE);
    EXPECT_EQ(picture_header.span, 0.0L);
    EXPECT_EQ(picture_header.step, 0.0L);
    EXPECT_EQ(picture_header.origin_size, 0);
    EXPECT_EQ(read_file_bytes("zero.orx").size(), 14472u);
}

// N, or any key but Y or y, gives back the parent: header read again, panel
// as the parent's, cursor where it was, nothing written.
TEST_F(ZoomTest, NoAtTheQuestionGivesBackTheParent) {
    headless_expect_keys_to_run_dry(true);
    for (int answer : {int('N'), int(KEY_ENTER)}) {
        load_for_work_test("all.orx");
        std::vector<uint8_t> picture = picture_without_cursor(205, 200);
        headless_keys(rep(KEY_RIGHT, 5) + Keys{KEY_ENTER} + rep(KEY_DOWN, 10) + Keys{KEY_ENTER});
        headless_key_text("kid\r100\r");
        press(answer);
        int16_t result;
        EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
        EXPECT_EQ(shared_header_bytes(), file_header_bytes("all.orx"));
        EXPECT_STREQ(current_name, "all.orx");
        EXPECT_EQ(work_cursor.cursor_x, 205);
        EXPECT_EQ(work_cursor.cursor_y, 200);
        EXPECT_EQ(picture_without_cursor(205, 200), picture);
        EXPECT_TRUE(item_highlighted(0));
        EXPECT_FALSE(std::filesystem::exists("kid.orx"));
        std::vector<uint8_t> screen = screen_rect(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
        show_picture_info(current_name);
        EXPECT_EQ(screen_rect(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1), screen) << answer;
        EXPECT_TRUE(note_shows(work_prompt));
    }
}

// After a new picture work mode goes on with it, the cursor in the middle.
TEST_F(ZoomTest, NewPictureBecomesTheOneWorkedOn) {
    headless_expect_keys_to_run_dry(true);
    headless_keys(rep(KEY_LEFT, 100) + rep(KEY_UP, 160) + Keys{KEY_ENTER});
    press_child_dialogue("kid\r", 'y');
    int16_t result;
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_STREQ(current_name, "kid.orx");
    EXPECT_EQ(work_cursor.cursor_x, 200);
    EXPECT_EQ(work_cursor.cursor_y, 200);
    EXPECT_GT(read_file_bytes("kid.orx").size(), 14472u);
    EXPECT_TRUE(item_highlighted(0));
}

struct NameCase {
    const char *name;
    Keys keys;
    const char *text;
    int next_key;  // what the keyboard delivers after the field, -1 nothing
};
void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

class NameFieldTest : public ZoomTest, public ::testing::WithParamInterface<NameCase> {};

void draw_input_line(void) { draw_box(0, 51, 401, 73, colour_frame, colour_label); }

// The text taken, and the field on screen exactly as if only that text had
// been typed.
TEST_P(NameFieldTest, TakesTheNameOfAPlainVisibleFile) {
    const NameCase &c = GetParam();
    draw_input_line();
    headless_keys(c.keys);
    char text[FIELD_SIZE + 4];
    std::memset(text, 'z', sizeof text);
    ASSERT_EQ(run_program([&] { text_field(90, 60, text); }), PROGRAM_RETURNED);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(text[FIELD_SIZE], 'z');
    if (c.next_key >= 0) {
        EXPECT_EQ(read_key(), c.next_key);
    }
    EXPECT_EQ(headless_keys_left(), 0);
    std::vector<uint8_t> field = screen_rect(0, 51, 401, 73);
    draw_input_line();
    headless_key_text(c.text);
    press(KEY_ENTER);
    run_program([&] { text_field(90, 60, text); });
    EXPECT_EQ(screen_rect(0, 51, 401, 73), field);
}

Keys text_keys(const char *text) { return Keys(text, text + std::strlen(text)); }

INSTANTIATE_TEST_SUITE_P(
    Keys, NameFieldTest,
    ::testing::Values(
        NameCase{"Backspace", text_keys("AB\bC\r"), "AC", -1},
        NameCase{"EscAndTabIgnored", text_keys("A\x1b\tB\r"), "AB", -1},
        NameCase{"BackspaceAtTheStart", text_keys("\b\bQ\r"), "Q", -1},
        NameCase{"PathSeparatorsRefused", text_keys("a/b\\c\r"), "abc", -1},
        NameCase{"NoLeadingPoint", text_keys("..x.y\r"), "x.y", -1},
        NameCase{"LeadingPointAfterBackspace", text_keys("a\b.b\r"), "b", -1},
        NameCase{"FifteenCharacters", text_keys("abcdefghijklmnopq\r"), "abcdefghijklmno", -1},
        NameCase{"OnlyPrintableCharacters", Keys{'a', 127, 200, 31, 255, 'b', KEY_ENTER}, "ab", -1},
        NameCase{"ExtendedKeyEnds", Keys{'A', 0, KEY_DOWN}, "A", KEY_DOWN},
        NameCase{"Empty", Keys{KEY_ENTER}, "", -1}),
    case_name);

struct DepthCase {
    const char *name;
    Keys keys;
    int16_t value;
};
void PrintTo(const DepthCase &c, std::ostream *os) { *os << c.name; }

class DepthFieldTest : public ZoomTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DepthFieldTest, ReadsTheDigitsTyped) {
    draw_input_line();
    headless_keys(GetParam().keys);
    int16_t value = -1;
    ASSERT_EQ(run_program([&] { value = number_field(180, 60); }), PROGRAM_RETURNED);
    EXPECT_EQ(value, GetParam().value);
    EXPECT_EQ(headless_keys_left(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DepthFieldTest,
    ::testing::Values(DepthCase{"Zero", text_keys("0\r"), 0},
                      DepthCase{"Empty", text_keys("\r"), 0},
                      DepthCase{"One", text_keys("1\r"), 1},
                      DepthCase{"Largest", text_keys("32000\r"), 32000},
                      DepthCase{"JustAbove", text_keys("32001\r"), 32010},
                      DepthCase{"Wraps16Bits", text_keys("65537\r"), 32010},
                      DepthCase{"FifteenDigits", text_keys("999999999999999\r"), 32010},
                      DepthCase{"LeadingZeros", text_keys("000000000032000\r"), 32000},
                      DepthCase{"LettersNotTaken", text_keys("1a-2 \b\r"), 1},
                      DepthCase{"ExtendedKeyEnds", Keys{'7', 0}, 7}),
    case_name);

// The typed name with ".orx" names the child, shown on the info box as the
// panel shows every name.
TEST_F(ZoomTest, TypedNameNamesTheChild) {
    headless_expect_keys_to_run_dry(true);
    headless_keys({KEY_ENTER});
    headless_key_text("AB\bC\r5\r");
    int16_t result;
    EXPECT_EQ(run_zoom_dialogue(200, 200, &result), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_STREQ(current_name, "AC.orx");
    EXPECT_TRUE(shows_text(500, 272, "AC", colour_text, 0));
    EXPECT_TRUE(note_shows("Begin process ? (Y/N)"));
}

// The depth prompt repeats until the value is in 1 ... 32000; the extended
// key that ends the depth field is answered by the question.
TEST_F(ZoomTest, DepthPromptRepeatsUntilInRange) {
    for (const char *last : {"32000\r", "1\r"}) {
        headless_keys({KEY_ENTER});
        headless_key_text("kid\r0\r\r32001\r777777777777777\r");
        headless_key_text(last);
        press('n');
        int16_t result;
        run_zoom_dialogue(200, 200, &result);
        EXPECT_EQ(result, ZOOM_CANCELLED);
        EXPECT_EQ(picture_header.depth, std::atoi(last));
        EXPECT_EQ(headless_keys_left(), 0);
        load_for_work_test("all.orx");
    }
}

TEST_F(ZoomTest, ExtendedKeyEndingTheNameIsReadByTheDepthField) {
    headless_keys({KEY_ENTER, 'A', 0, '5', KEY_ENTER, 'n'});
    int16_t result;
    run_zoom_dialogue(200, 200, &result);
    EXPECT_EQ(result, ZOOM_CANCELLED);
    EXPECT_EQ(picture_header.depth, 5);
}

TEST_F(ZoomTest, EmptyNameCancelsWithTheNoteLineBack) {
    std::vector<uint8_t> note_label = screen_rect(0, 51, 60, 73);
    headless_keys({KEY_ENTER, KEY_ENTER});
    int16_t result;
    run_zoom_dialogue(200, 200, &result);
    EXPECT_EQ(result, ZOOM_CANCELLED);
    EXPECT_STREQ(current_name, "all.orx");
    EXPECT_EQ(screen_rect(0, 51, 60, 73), note_label);
    EXPECT_EQ(count_colour(0, 51, 401, 73, colour_label), 0);
}

}  // namespace

// The picture zoomed from is never replaced by its child, whatever the case
// of the name typed: the name field asks again and the parent stays as it
// was. A side-0 square keeps the computations short.
// From picture, the name typed is refused and asked again: the next one,
// kid, is the child's.
static void expect_asked_again(const char *picture, const char *typed) {
    load_for_work_test(picture);
    headless_keys({KEY_ENTER});
    headless_key_text(typed);
    headless_key_text("kid\r5\ry");
    int16_t result;
    run_zoom_dialogue(200, 200, &result);
    EXPECT_EQ(result, ZOOM_NEW_PICTURE) << typed;
    EXPECT_STREQ(current_name, "kid.orx") << typed;
}

TEST_F(ZoomTest, TheParentsNameIsRefusedAndAskedAgain) {
    const std::vector<uint8_t> parent = read_file_bytes("all.orx");
    for (const char *typed : {"all\r", "ALL\r", "aLl\r"}) {
        expect_asked_again("all.orx", typed);
        EXPECT_STREQ(picture_header.parent_name, "all.orx") << typed;
        EXPECT_EQ(read_file_bytes("all.orx"), parent) << typed;
        std::filesystem::remove("kid.orx");
    }
}

// Nor is any picture the parent traces back to, nor the name of one that
// has gone: replacing the grandparent with the child, or making a file of
// the deleted one's name, would make the chain come round for ever. The
// name field asks again and the grandparent stays as it was.
TEST_F(ZoomTest, AnAncestorsNameIsRefusedAndAskedAgain) {
    make_reference_child("one.orx");
    ASSERT_EQ(run_orxtool("zoom one.orx 100 100 200 300 two.orx"), 0);
    ASSERT_EQ(run_orxtool("zoom one.orx 0 0 200 300 gone.orx"), 0);
    ASSERT_EQ(run_orxtool("zoom gone.orx 0 0 200 300 mid.orx"), 0);
    ASSERT_EQ(run_orxtool("zoom mid.orx 0 0 200 300 left.orx"), 0);
    std::filesystem::remove("gone.orx");
    const std::vector<uint8_t> all = read_file_bytes("all.orx"), one = read_file_bytes("one.orx");
    for (const char *typed : {"all\r", "ONE\r", "gone\r"}) {
        expect_asked_again(typed[0] == 'g' ? "left.orx" : "two.orx", typed);
        EXPECT_EQ(read_file_bytes("all.orx"), all) << typed;
        EXPECT_EQ(read_file_bytes("one.orx"), one) << typed;
        EXPECT_FALSE(std::filesystem::exists("gone.orx")) << typed;
        std::filesystem::remove("kid.orx");
    }
}

// Any other name in use asks on the note line; N goes back to the name
// field, Y replaces that picture with the child.
TEST_F(ZoomTest, ANameInUseIsReplacedOnlyAfterYes) {
    std::filesystem::copy_file("all.orx", "other.orx");
    const std::vector<uint8_t> other = read_file_bytes("other.orx");
    headless_expect_keys_to_run_dry(true);  // the first run ends at the question
    headless_keys({KEY_ENTER});
    headless_key_text("other\r");
    int16_t result;
    EXPECT_EQ(run_zoom_dialogue(200, 200, &result), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_TRUE(note_shows("other exists. Replace ? (Y/N)"));

    load_for_work_test("all.orx");
    headless_keys({KEY_ENTER});
    headless_key_text("other\rnkid\r5\ry");
    run_zoom_dialogue(200, 200, &result);
    EXPECT_EQ(result, ZOOM_NEW_PICTURE);
    EXPECT_STREQ(current_name, "kid.orx");
    EXPECT_EQ(read_file_bytes("other.orx"), other);

    load_for_work_test("all.orx");
    headless_keys({KEY_ENTER});
    headless_key_text("OTHER\rY5\ry");
    run_zoom_dialogue(200, 200, &result);
    EXPECT_EQ(result, ZOOM_NEW_PICTURE);
    EXPECT_EQ(read_file_bytes("other.orx").size(), 14472u);  // the side-0 child
    EXPECT_FALSE(std::filesystem::exists("OTHER.orx"));
}
