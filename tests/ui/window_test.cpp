// What the program tells the window around the screen, through the headless
// backend: the status line of every screen, the key help each screen hands
// over for F1 (and the README made from the same table), and the mouse as a
// second way into the screens.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "display/palette.h"
#include "platform/help_overlay.h"
#include "platform/keys.h"
#include "engine/region.h"
#include "state/geometry.h"
#include "state/state.h"
#include "store/picture_file.h"
#include "support/case_name.h"
#include "support/tool_run.h"
#include "ui/crosshair.h"
#include "ui/file_menu.h"
#include "ui/interrupt_menu.h"
#include "ui/key_help.h"
#include "ui/menu.h"
#include "ui/remake.h"
#include "ui/status.h"
#include "ui/work_fixtures.h"
#include "ui/work_mode.h"
#include "ui/zoom.h"

namespace {

const char no_pictures[] = "no pictures yet: PgDn PgDn Enter computes the overview (NEW)";

// Every screen here waits for keys until the script runs out.
class WindowTest : public StartedTest {
  protected:
    void SetUp() override {
        StartedTest::SetUp();
        headless_expect_keys_to_run_dry(true);
    }
    void load_overview() {
        compute_overview_file();
        load_for_work_test("all.orx");
    }
};

// The screen pixel of picture point (x, y), and of menu item k's text.
void click_point(int x, int y, MouseKind kind = MOUSE_CLICK) { headless_mouse(kind, x + 1, y + 78); }
void click_item(int k, MouseKind kind = MOUSE_CLICK) { headless_mouse(kind, 500, 351 + 23 * k); }

// ---- status line ----------------------------------------------------------------------------

TEST_F(WindowTest, FileMenuTellsTheFolderAndHowManyPicturesItHolds) {
    EXPECT_EQ(run_program(file_menu), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(headless_status(), std::string("F1: keys | ") + no_pictures)
        << "an empty folder points the way to F1 first, then to NEW";
    write_picture_copy("one.orx", 150, "");
    EXPECT_EQ(run_program(file_menu), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(headless_status(), folder + ": 1 picture | F1: keys");
    write_picture_copy("two.orx", 150, "");
    EXPECT_EQ(run_program(file_menu), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(headless_status(), folder + ": 2 pictures | F1: keys");
}

// The point under the crosshair to the digits the spacing tells apart, the
// spacing to three digits.
TEST_F(WindowTest, WorkModeTellsThePictureThePaletteAndThePointRounded) {
    load_overview();
    set_jump_mode(JUMP_OFF);
    press(KEY_LEFT, 3);
    press(KEY_DOWN, 7);
    press(KEY_PGDN);
    press(KEY_ENTER);  // CHANGE PALLETTE
    int16_t result;
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    const std::string status = headless_status();
    const std::string prefix = "ALL (the overview) | depth 150 | palette 2 | ";
    ASSERT_EQ(status.rfind(prefix, 0), 0u) << status;
    std::istringstream point(status.substr(prefix.size()));
    std::string re_text, sign, im_text, bar, x_word, x_text, y_word, y_text, bar2, spacing, step_text, rest;
    point >> re_text >> sign >> im_text >> bar >> x_word >> x_text >> y_word >> y_text >> bar2 >> spacing >>
        step_text;
    std::getline(point, rest);
    ASSERT_TRUE((sign == "+" || sign == "-") && im_text.back() == 'i' && bar == "|" && bar2 == "|" &&
                spacing == "spacing")
        << status;
    // The crosshair's point as the picture counts it, beside its value.
    EXPECT_EQ(x_word + " " + x_text + " " + y_word + " " + y_text, "x 197, y 207") << status;
    EXPECT_EQ(rest, " | F1: keys");
    im_text.pop_back();
    const long double step = picture_header.step;
    long double re = picture_header.left + 197.0L * step;
    long double im = picture_header.top - 207.0L * step;
    EXPECT_EQ(re_text, "-0.7687");
    EXPECT_EQ(sign + " " + im_text, "- 0.0447");
    EXPECT_LT(std::fabs(std::strtold(re_text.c_str(), nullptr) - re), step / 2);
    EXPECT_LT(std::fabs(-std::strtold(im_text.c_str(), nullptr) - im), step / 2);
    EXPECT_EQ(step_text, "0.00625");
}

// For every spacing the shown decimals still tell a point from its
// neighbours: read back, they land nearer the point than half the spacing,
// with no more than two places beyond the spacing's first digit.
TEST(PointDecimals, TellNeighboursApartForEverySpacing) {
    const long double spacings[] = {0.00625L, 2.5e-5L, 0.01L, 0.0099L, 1e-3L, 7.5e-12L,
                                    1e-18L,   2.5e-21L, 3.3L, 100.0L};
    const long double values[] = {-0.79374999999999999993L, 0.16150000000000011016L, -2.0L,
                                  1.249L, -0.0009999999999998898659L, 0.0L, 3.0e-22L};
    for (long double s : spacings)
        for (long double v : values) {
            std::string text = point_decimal(v, s);
            long double back = std::strtold(text.c_str(), nullptr);
            EXPECT_LT(std::fabs(back - v), s / 2) << text << " for spacing " << static_cast<double>(s);
            size_t point = text.find('.');
            size_t places = point == std::string::npos ? 0 : text.size() - point - 1;
            EXPECT_LE(static_cast<double>(places), std::fmax(0, std::ceil(-std::log10(static_cast<double>(s)))) + 2)
                << text << " for spacing " << static_cast<double>(s);
            EXPECT_NE(text, "-0." + std::string(places, '0')) << "no minus on a zero";
        }
    // The examples of a deep picture and of the overview.
    EXPECT_EQ(point_decimal(-0.79374999999999999993L, 2.5e-5L), "-0.793750");
    EXPECT_EQ(point_decimal(-0.0009999999999998898659L, 0.00625L), "-0.0010");
    // Nothing rounds where the spacing is 0 (a square of side 0).
    EXPECT_EQ(point_decimal(0.16150000000000011016L, 0.0L), shortest_decimal(0.16150000000000011016L));
}

TEST_F(WindowTest, WorkModeOnAChildNamesItsParent) {
    compute_overview_file();
    compute_child_file("kid.orx", 100, 40, 200, 250);
    load_for_work_test("kid.orx");
    int16_t result;
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(headless_status().rfind("KID (from ALL) | depth 250 | palette 1 | ", 0), 0u)
        << headless_status();
    // A picture of its own that is not the overview (orxtool at makes them).
    write_picture_copy("root.orx", 150, "");
    load_for_work_test("root.orx");
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(headless_status().rfind("ROOT (no parent) | depth 150 | ", 0), 0u) << headless_status();
}

struct SquareCase {
    const char *name;
    JumpMode jump_mode;
    Keys keys;
    const char *status;
};

class ZoomStatusTest : public WindowTest, public ::testing::WithParamInterface<SquareCase> {};

TEST_P(ZoomStatusTest, SizingTellsTheSideAndTheMagnification) {
    load_overview();
    set_jump_mode(GetParam().jump_mode);
    headless_keys(GetParam().keys);
    int16_t result;
    EXPECT_EQ(run_zoom_dialogue(100, 40, &result), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(headless_status(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, ZoomStatusTest,
    ::testing::Values(SquareCase{"SinglePoint", JUMP_ON, {}, "zoom square 0 points: a single point; Down/Right grow it, Enter takes it, Esc cancels | F1: keys"},
                      SquareCase{"TwoJumps", JUMP_ON, {KEY_DOWN, KEY_DOWN},
                                 "zoom square 40 points: magnification 10 (10 from the overview) | F1: keys"},
                      SquareCase{"ThreePoints", JUMP_OFF, {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT},
                                 "zoom square 3 points: magnification 133.3 (133.3 from the overview) | F1: keys"}),
    case_name);

struct DialogueCase {
    const char *name;
    Keys keys;  // from the zoom square at (100, 40) on the overview on
    const char *status;
};

class DialogueStatusTest : public WindowTest, public ::testing::WithParamInterface<DialogueCase> {};

// After the square the title follows the dialogue: the name field, the
// depth of the picture named, whether to replace one of that name, whether
// to begin; an answer other than Y goes back to the work mode's status.
TEST_P(DialogueStatusTest, TheTitleSaysWhatTheDialogueAsks) {
    load_overview();
    compute_child_file("other.orx", 0, 0, 100, 70);
    load_for_work_test("all.orx");
    set_jump_mode(JUMP_ON);
    headless_keys(GetParam().keys);
    int16_t result;
    int ran = std::string(GetParam().status).rfind("ALL ", 0) == 0 ? run_work_mode(&result)
                                                                   : run_zoom_dialogue(100, 40, &result);
    EXPECT_EQ(ran, HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(headless_status(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, DialogueStatusTest,
    ::testing::Values(
        DialogueCase{"NameField", {KEY_DOWN, KEY_ENTER},
                     "naming the new picture: type its name, Enter accepts, an empty name cancels | F1: keys"},
        DialogueCase{"NameBeingTyped", {KEY_DOWN, KEY_ENTER, 'k', 'i'},
                     "naming the new picture: type its name, Enter accepts, an empty name cancels | F1: keys"},
        DialogueCase{"DepthField", {KEY_DOWN, KEY_ENTER, 'k', 'i', 'd', KEY_ENTER},
                     "depth of KID: type 1 ... 32,000, Enter accepts | F1: keys"},
        DialogueCase{"DepthAskedAgain", {KEY_DOWN, KEY_ENTER, 'k', 'i', 'd', KEY_ENTER, '0', KEY_ENTER},
                     "depth of KID: type 1 ... 32,000, Enter accepts | F1: keys"},
        DialogueCase{"Replace", {KEY_DOWN, KEY_ENTER, 'o', 't', 'h', 'e', 'r', KEY_ENTER},
                     "OTHER exists: Y replaces it, any other key asks for another name | F1: keys"},
        DialogueCase{"ReplaceDeclined", {KEY_DOWN, KEY_ENTER, 'o', 't', 'h', 'e', 'r', KEY_ENTER, 'n'},
                     "naming the new picture: type its name, Enter accepts, an empty name cancels | F1: keys"},
        DialogueCase{"Begin", {KEY_DOWN, KEY_ENTER, 'k', 'i', 'd', KEY_ENTER, '9', KEY_ENTER},
                     "compute KID? Y begins, any other key cancels | F1: keys"},
        DialogueCase{"BeginDeclined",
                     {KEY_ENTER, KEY_DOWN, KEY_ENTER, 'k', 'i', 'd', KEY_ENTER, '9', KEY_ENTER, 'n'},
                     "ALL (the overview) | depth 150 | palette 1 | -0.7500 - 0.0010i | x 200, y 200 | spacing 0.00625 | F1: keys"}),
    case_name);

// What a picture needs to be made again: the region, the depth and the
// counts (the origin and the parent are a child's own).
std::vector<uint8_t> region_and_counts(const std::string &file) {
    std::vector<uint8_t> bytes = read_file_bytes(file);
    if (bytes.size() >= 68)
        bytes.erase(bytes.begin() + 42, bytes.begin() + 68);
    return bytes;
}

struct ZoomSquare {
    int16_t x0, y0, size;
};
struct RemakeCase {
    const char *name;
    std::vector<ZoomSquare> zooms;  // from the overview on, each from the one before
};

class RemakeTest : public WindowTest, public ::testing::WithParamInterface<RemakeCase> {};

// Ctrl+C puts on the clipboard the orxtool line that makes the picture
// again, and the title says so; pasted, the line makes the overview to the
// byte and a child with the same region and counts, or the title said that
// only the nearest centre could be given.
TEST_P(RemakeTest, CtrlCCopiesTheLineThatMakesThePictureAgain) {
    const RemakeCase &c = GetParam();
    compute_overview_file();
    std::string file = "all.orx";
    for (size_t k = 0; k < c.zooms.size(); ++k) {
        file = "kid" + std::to_string(k) + ".orx";
        compute_child_file(file.c_str(), c.zooms[k].x0, c.zooms[k].y0, c.zooms[k].size, 70);
    }
    load_for_work_test(file.c_str());
    press(KEY_COPY);
    int16_t result;
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    const std::string line = headless_clipboard();
    ASSERT_EQ(line.rfind("orxtool at ", 0), 0u) << line;
    const std::string status = headless_status();
    ASSERT_EQ(status.rfind("copied: " + line, 0), 0u) << status;
    bool nearest = status.find("the nearest") != std::string::npos;

    std::filesystem::create_directory("remade");
    std::filesystem::current_path("remade");
    ToolRun run = orxtool(line.substr(std::strlen("orxtool ")));
    std::filesystem::current_path(folder);
    ASSERT_EQ(run.status, 0) << line << "\n" << run.err;
    if (c.zooms.empty()) {
        EXPECT_EQ(read_file_bytes("remade/" + file), read_file_bytes(file)) << line;
        EXPECT_FALSE(nearest);
    } else {
        EXPECT_EQ(region_and_counts("remade/" + file) == region_and_counts(file), !nearest)
            << line << "\n" << status;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, RemakeTest,
                         ::testing::Values(RemakeCase{"TheOverview", {}},
                                           RemakeCase{"ASquareOfTheOverview", {{100, 40, 200}}},
                                           RemakeCase{"ACornerNearZeroWithAWideSquare",
                                                      {{321, 10, 50}, {1, 1, 200}}}),
                         case_name);

// A square orxtool at would refuse is said to be one, and a name a shell
// would split is quoted.
TEST_F(WindowTest, TheRemakeLineSaysWhatOrxtoolAtWouldRefuse) {
    const struct {
        long double span;
        const char *name;
        RemakeKind kind;
        const char *line_ends;
    } cases[] = {{2.5L, "my pic.orx", REMAKE_EXACT, " 150 'my pic'"},
                 {16.0L, "wide.orx", REMAKE_REFUSED, " 16 150 wide"},
                 {4e-17L, "it's.orx", REMAKE_REFUSED, " 150 'it'\\''s'"}};
    for (const auto &c : cases) {
        set_overview_header();
        picture_header.span = c.span;
        picture_header.step = step_from_span(c.span);
        std::strcpy(current_name, c.name);
        std::string line;
        EXPECT_EQ(remake_line(line), c.kind) << c.name;
        EXPECT_EQ(line.substr(line.size() - std::strlen(c.line_ends)), c.line_ends) << line;
    }
}

TEST_F(WindowTest, DeleteNamesThePictureAndHowManyWereZoomedFromIt) {
    compute_overview_file();
    compute_child_file("kid.orx", 100, 40, 200, 70);
    compute_child_file("grandkid.orx", 10, 10, 100, 70);
    load_picture("all.orx");
    std::strcpy(current_name, "ALL.orx");
    compute_child_file("other.orx", 0, 0, 100, 70);
    // The list: all, grandkid, kid, other; each DELETE is declined.
    const struct {
        int downs;
        const char *status;
    } cases[] = {{0, "delete ALL? 2 pictures here were zoomed from it | F1: keys"},
                 {2, "delete KID? 1 picture here was zoomed from it | F1: keys"},
                 {1, "delete GRANDKID? no picture here was zoomed from it | F1: keys"}};
    for (const auto &c : cases) {
        press(0, 0);
        for (int i = 0; i < c.downs; ++i)
            headless_key_extended(KEY_DOWN);
        headless_key_extended(KEY_PGDN);
        headless_keys({KEY_ENTER, 'n'});
        EXPECT_EQ(run_program(file_menu), HEADLESS_KEYS_EXHAUSTED);
        const std::vector<std::string> &all = headless_statuses();
        EXPECT_NE(std::find(all.begin(), all.end(), c.status), all.end()) << c.status;
        EXPECT_TRUE(std::filesystem::exists("all.orx"));
    }
}

// Tracing tells the chain walked, the picture shown first, and the keys
// that go on; a parent that has gone is named.
TEST_F(WindowTest, TraceTellsTheChainAndNamesAParentThatHasGone) {
    compute_overview_file();
    compute_child_file("kid.orx", 100, 40, 200, 70);
    compute_child_file("grandkid.orx", 10, 10, 100, 70);
    load_for_work_test("grandkid.orx");
    press(KEY_PGUP);
    press(KEY_ENTER);  // TRACE ORIGIN
    press(KEY_ENTER);  // one parent further
    int16_t result;
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    const std::vector<std::string> &all = headless_statuses();
    for (const char *status :
         {"tracing KID < GRANDKID: Enter for the next parent, Space to work on it | F1: keys",
          "tracing ALL < KID < GRANDKID: the first of its chain; Space to work on it | F1: keys"})
        EXPECT_NE(std::find(all.begin(), all.end(), status), all.end()) << status;

    std::filesystem::remove("all.orx");
    load_for_work_test("kid.orx");
    press(KEY_PGUP);
    press(KEY_ENTER);
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(headless_status(), "tracing stops: KID's parent ALL.orx is missing or cannot be read | F1: keys");
}

// Colour cycling and the dipstick say what the user is in.
TEST_F(WindowTest, CyclingAndTheDipstickSayWhatRuns) {
    load_overview();
    press(KEY_PGDN, 2);
    press(KEY_ENTER);  // COLOR CYCLE
    press(KEY_TAB);
    int16_t result;
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    std::vector<std::string> all = headless_statuses();
    auto running = std::find(all.begin(), all.end(), "colour cycling: Tab pauses, Esc stops | F1: keys");
    auto paused = std::find(all.begin(), all.end(), "colour cycling paused: Tab goes on, Esc stops | F1: keys");
    EXPECT_NE(running, all.end());
    EXPECT_NE(paused, all.end());
    EXPECT_LT(running, paused);

    load_for_work_test("all.orx");
    press(KEY_PGDN, 3);
    press(KEY_ENTER);  // DIPSTICK at (200, 200)
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    all = headless_statuses();
    const char dipstick[] = "dipstick: iterating -0.7500 - 0.0010i up to 999,998 times | F1: keys";
    EXPECT_NE(std::find(all.begin(), all.end(), dipstick), all.end());
}

uint32_t clock_jump_ms;
void jump_the_clock() { headless_advance_clock(clock_jump_ms); }

// The interrupt menu as far as the progress sees it: the clock moves while
// it waits, and the progress goes on when it closes.
void wait_in_the_menu() {
    Ticker progress = pause_progress();
    headless_advance_clock(clock_jump_ms);
    platform_set_ticker(progress);
}

// The overview computed with its progress, the handler run once by a Print
// Screen request a few ticks in, moving the clock by jump_ms.
ComputeResult compute_with_a_request(PrintScreenHandler handler, uint32_t jump_ms, bool interruptible) {
    set_overview_header();
    std::strcpy(current_name, "ALL.orx");
    clock_jump_ms = jump_ms;
    set_print_screen_handler(handler);
    headless_print_screen_after(HEADLESS_TICK_WRITES * 3 + 7);
    return compute_with_progress(interruptible);
}

struct Progress {
    int cells = -1;
    std::string elapsed, left, tail;
};

// "computing ALL: C of 1,600 cells, M:SS elapsed[, about M:SS left]TAIL"
bool read_progress(const std::string &status, Progress &p) {
    char elapsed[8] = "", left[8] = "";
    int end = 0, end_left = 0;
    if (std::sscanf(status.c_str(), "computing ALL: %d of 1,600 cells, %7[0-9:] elapsed%n", &p.cells,
                    elapsed, &end) != 2)
        return false;
    p.elapsed = elapsed;
    if (std::sscanf(status.c_str() + end, ", about %7[0-9:] left%n", left, &end_left) == 1) {
        p.left = left;
        end += end_left;
    }
    p.tail = status.substr(static_cast<size_t>(end));
    return true;
}

// A computation tells its cells and the time as it goes, and once it can,
// the time left: the cells to do at the average time of the cells done.
// Print Screen is offered only where it interrupts.
TEST_F(WindowTest, ComputationTellsCellsElapsedAndTimeLeft) {
    for (bool interruptible : {true, false}) {
        headless_reset();
        EXPECT_EQ(compute_with_a_request(jump_the_clock, 65000, interruptible), COMPUTE_COMPLETED);
        const std::string tail =
            std::string(interruptible ? " | Print Screen to interrupt" : "") + " | F1: keys";
        int shown = 0, last_cells = -1, estimates = 0;
        for (const std::string &status : headless_statuses()) {
            Progress p;
            ASSERT_TRUE(read_progress(status, p)) << status;
            EXPECT_EQ(p.tail, tail) << status;
            EXPECT_GE(p.cells, last_cells) << "the count never goes back";
            EXPECT_LE(p.cells, 1600);
            last_cells = p.cells;
            ++shown;
            if (p.elapsed != "1:05") {
                EXPECT_EQ(p.left, "") << "no estimate from no time: " << status;
                continue;
            }
            ASSERT_GE(p.cells, 16) << status;
            uint64_t left_s = 65000ull * (1600 - p.cells) / p.cells / 1000;
            char expected[16];
            std::snprintf(expected, sizeof expected, "%u:%02u", unsigned(left_s / 60), unsigned(left_s % 60));
            EXPECT_EQ(p.left, p.cells < 1600 ? expected : "") << status;
            estimates += p.left.empty() ? 0 : 1;
        }
        EXPECT_GE(shown, 3) << "the progress is shown while the picture grows";
        EXPECT_GT(last_cells, 0);
        EXPECT_GT(estimates, 0) << "the time left follows the clock";
    }
}

// Time in the interrupt menu is no cost of the picture: the elapsed time
// counts it, the estimate does not.
TEST_F(WindowTest, TimeInTheInterruptMenuIsNotCountedAsCost) {
    EXPECT_EQ(compute_with_a_request(wait_in_the_menu, 100000, true), COMPUTE_COMPLETED);
    bool after_wait = false;
    for (const std::string &status : headless_statuses()) {
        Progress p;
        if (!read_progress(status, p))
            continue;
        after_wait = after_wait || p.elapsed == "1:40";
        EXPECT_EQ(p.left, "") << status;
    }
    EXPECT_TRUE(after_wait);
}

TEST_F(WindowTest, InterruptMenuShowsTheComputationWaiting) {
    load_overview();
    press_child_dialogue("deep", 'Y');
    headless_print_screen_after(150000);  // the sizing draws about 50,000 of them
    int16_t result;
    EXPECT_EQ(run_zoom_dialogue(100, 40, &result), HEADLESS_KEYS_EXHAUSTED);
    int cells = -1, end = 0;
    const std::string status = headless_status();
    EXPECT_EQ(std::sscanf(status.c_str(), "computing DEEP waits: %d of 1,600 cells, 0:00 elapsed%n",
                          &cells, &end), 1)
        << status;
    EXPECT_EQ(status.substr(static_cast<size_t>(end)),
              " | interrupt menu: PgUp/PgDn and Enter choose, Esc goes on | F1: keys");
    EXPECT_GT(cells, 0);
    EXPECT_LT(cells, 1600);
    EXPECT_EQ(headless_help().rfind("Interrupt menu:", 0), 0u);
}

TEST_F(WindowTest, ScreenshotSaysWhereItWentOrWhyNot) {
    platform_screenshot();
    EXPECT_EQ(headless_status(), "saved screen001.png");
    platform_screenshot();
    EXPECT_EQ(headless_status(), "saved screen002.png");
    // A folder that has gone under the program takes no file.
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    std::filesystem::remove(std::filesystem::path(folder) / "gone");
    platform_screenshot();
    std::filesystem::current_path(folder);
    // The picture is made in a temporary file first, before a name is taken.
    EXPECT_EQ(headless_status(), "screenshot not saved: No such file or directory");
}

// ---- key help --------------------------------------------------------------------------------

struct HelpCase {
    const char *name;
    Keys keys;  // from work mode on the overview (or a child of it, for the trace)
    const char *heading;
};

class HelpTest : public WindowTest, public ::testing::WithParamInterface<HelpCase> {};

// Each screen hands its own keys over while it waits, the window's keys
// with them.
TEST_P(HelpTest, EachScreenHandsOverItsKeys) {
    compute_overview_file();
    compute_child_file("kid.orx", 100, 40, 200, 250);
    load_for_work_test("kid.orx");
    set_jump_mode(JUMP_ON);
    headless_keys(GetParam().keys);
    int16_t result;
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    const std::string &help = headless_help();
    EXPECT_EQ(help.rfind(GetParam().heading, 0), 0u) << help;
    EXPECT_NE(help.find("\nF1\t"), std::string::npos);
    EXPECT_NE(help.find("\nF11, Alt+Enter\tfull screen"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, HelpTest,
    ::testing::Values(
        HelpCase{"WorkMode", {}, "Work mode: "},
        HelpCase{"ZoomSizing", {KEY_ENTER}, "Zoom square: "},
        HelpCase{"NameField", {KEY_ENTER, KEY_DOWN, KEY_ENTER}, "Name field: "},
        HelpCase{"DepthField", {KEY_ENTER, KEY_DOWN, KEY_ENTER, 'a', KEY_ENTER}, "Depth field: "},
        HelpCase{"ColourCycling", {KEY_PGDN, KEY_PGDN, KEY_ENTER, 9}, "Colour cycling: "},
        HelpCase{"Trace", {KEY_PGUP, KEY_ENTER}, "Trace: "}),
    case_name);

TEST_F(WindowTest, FileMenuHandsOverItsKeys) {
    EXPECT_EQ(run_program(file_menu), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(headless_help().rfind("File menu: ", 0), 0u);
    EXPECT_EQ(headless_help(), help_text(HELP_FILE_MENU));
}

// Every screen's help fits F1's box: none loses its last keys (the
// window's own ones come last).
TEST(KeyTable, EveryScreensHelpFitsTheBox) {
    for (int screen = 0; screen < HELP_SCREENS; ++screen) {
        const std::string text = help_text(static_cast<HelpScreen>(screen));
        EXPECT_LE(help_overlay_rows(text.c_str()), HELP_OVERLAY_ROWS) << text;
    }
}

// The README's Keys section is the table F1 shows: `orxtool keys` makes it.
TEST(KeyTable, TheReadmeSaysWhatTheHelpSays) {
    std::ifstream in(std::string(ORX_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    const std::string marker = "-->\n\n";
    size_t keys = readme.find("## Keys\n");
    ASSERT_NE(keys, std::string::npos);
    size_t start = readme.find(marker, keys);
    size_t end = readme.find("\n## ", keys + 1);
    ASSERT_NE(start, std::string::npos);
    ASSERT_LT(start, end);
    EXPECT_EQ(readme.substr(start + marker.size(), end - start - marker.size()), keys_markdown())
        << "run `orxtool keys` and put its output into the README's Keys section";
}

// ---- mouse ----------------------------------------------------------------------------------

// A click moves the crosshair as the arrows would: the same screen to the pixel.
TEST_F(WindowTest, ClickOnThePictureIsTheArrowsMove) {
    load_overview();
    set_jump_mode(JUMP_ON);
    press(KEY_LEFT, 5);
    press(KEY_DOWN, 3);
    int16_t result;
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    const std::vector<uint8_t> by_keys = screen_rect(0, 0, 639, 479);
    ASSERT_EQ(work_cursor.cursor_x, 100);
    ASSERT_EQ(work_cursor.cursor_y, 260);

    load_for_work_test("all.orx");
    click_point(100, 260);
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(screen_rect(0, 0, 639, 479), by_keys);
    // The next arrow goes on from the clicked point.
    load_for_work_test("all.orx");
    click_point(100, 260);
    press(KEY_RIGHT);
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(work_cursor.cursor_x, 120);
}

TEST_F(WindowTest, ClicksOffThePointsOrTheItemsDoNothing) {
    load_overview();
    int16_t result;
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    const std::vector<uint8_t> before = screen_rect(0, 0, 639, 479);
    load_for_work_test("all.orx");
    for (auto [x, y] : {std::pair{0, 78}, {401, 200}, {200, 478}, {200, 77}, {412, 351}, {500, 470}})
        headless_mouse(MOUSE_DOUBLE_CLICK, x, y);
    headless_mouse(MOUSE_WHEEL, 200, 200, 1);
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(screen_rect(0, 0, 639, 479), before);
}

TEST_F(WindowTest, MenuItemsHighlightOnAClickAndRunOnADoubleClick) {
    load_overview();
    click_item(3);
    int16_t result;
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_TRUE(item_highlighted(3));
    EXPECT_FALSE(item_highlighted(0));
    EXPECT_EQ(shown_palette_number(), 1);

    load_for_work_test("all.orx");
    click_item(1);
    click_item(1, MOUSE_DOUBLE_CLICK);  // CHANGE PALLETTE
    EXPECT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_TRUE(item_highlighted(1));
    EXPECT_EQ(shown_palette_number(), 2);
}

struct MouseSquareCase {
    const char *name;
    int16_t x0, y0;
    JumpMode jump_mode;
    std::vector<MouseEvent> events;
    Keys keys;  // after the events: Enter where they do not accept, and the empty name
    int16_t size;
};

class MouseSizingTest : public WindowTest, public ::testing::WithParamInterface<MouseSquareCase> {};

// The click's nearest size on the diagonal, the wheel as the arrows, and a
// double click accepts; an empty name then cancels, keeping the origin.
TEST_P(MouseSizingTest, SideOfTheAcceptedSquare) {
    const MouseSquareCase &c = GetParam();
    load_overview();
    set_jump_mode(c.jump_mode);
    crosshair_reset(work_cursor);
    crosshair_move(work_cursor, c.x0, c.y0);
    for (const MouseEvent &e : c.events)
        headless_mouse(e.kind, e.x, e.y, e.wheel);
    headless_keys(c.keys);
    int16_t result;
    EXPECT_EQ(run_zoom_dialogue(c.x0, c.y0, &result), PROGRAM_RETURNED) << "returned";
    EXPECT_EQ(result, ZOOM_CANCELLED);
    EXPECT_EQ(picture_header.origin_size, -c.size);
    EXPECT_EQ(zoom_cursor.cursor_x, c.x0 + c.size);
}

MouseEvent at(MouseKind kind, int x, int y) { return {kind, x + 1, y + 78, 0}; }
MouseEvent wheel(int notches) { return {MOUSE_WHEEL, 200, 200, notches}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, MouseSizingTest,
    ::testing::Values(
        MouseSquareCase{"ClickNearestOnTheDiagonal", 100, 40, JUMP_OFF,
                        {at(MOUSE_CLICK, 150, 80), at(MOUSE_DOUBLE_CLICK, 150, 80)}, {KEY_ENTER}, 45},
        MouseSquareCase{"ClickPastTheEdgeStopsAt399", 300, 40, JUMP_OFF,
                        {at(MOUSE_CLICK, 399, 399), at(MOUSE_DOUBLE_CLICK, 399, 399)}, {KEY_ENTER}, 99},
        MouseSquareCase{"ClickBeforeTheCornerIsSizeZero", 100, 40, JUMP_OFF,
                        {at(MOUSE_CLICK, 150, 80), at(MOUSE_CLICK, 20, 10), at(MOUSE_DOUBLE_CLICK, 20, 10)},
                        {KEY_ENTER}, 0},
        // A double click accepts the square its first click made, wherever
        // its second press lands: a point further, the panel, off the screen.
        MouseSquareCase{"DoubleClickKeepsTheCorner", 100, 40, JUMP_OFF,
                        {at(MOUSE_CLICK, 150, 80), at(MOUSE_DOUBLE_CLICK, 151, 81)}, {KEY_ENTER}, 45},
        MouseSquareCase{"DoubleClickOnThePanelAccepts", 100, 40, JUMP_OFF,
                        {at(MOUSE_CLICK, 150, 80), {MOUSE_DOUBLE_CLICK, 500, 351, 0}}, {KEY_ENTER}, 45},
        MouseSquareCase{"DoubleClickOffTheScreenAccepts", 100, 40, JUMP_OFF,
                        {at(MOUSE_CLICK, 150, 80), {MOUSE_DOUBLE_CLICK, -1, -1, 0}}, {KEY_ENTER}, 45},
        MouseSquareCase{"ClickThenArrowsGoOnFromIt", 100, 40, JUMP_OFF,
                        {at(MOUSE_CLICK, 131, 70)}, {KEY_DOWN, KEY_ENTER, KEY_ENTER}, 32},
        MouseSquareCase{"WheelStepsAPointANotch", 100, 40, JUMP_OFF, {wheel(3), wheel(-1)},
                        {KEY_ENTER, KEY_ENTER}, 2},
        MouseSquareCase{"WheelStepsTwentyInJumpMode", 100, 40, JUMP_ON,
                        {wheel(2), wheel(1), wheel(-1)}, {KEY_ENTER, KEY_ENTER}, 40},
        MouseSquareCase{"WheelRefusesAStepPast399", 390, 100, JUMP_ON, {wheel(1)},
                        {KEY_ENTER, KEY_ENTER}, 0}),
    case_name);

// The file list answers a click as the arrows, a double click as LOAD.
TEST_F(WindowTest, FileListClickHighlightsAndDoubleClickLoads) {
    write_picture_copy("a.orx", 150, "");
    write_picture_copy("b.orx", 321, "");
    headless_mouse(MOUSE_CLICK, 30, 100);  // entry 1 at (15, 100)
    EXPECT_EQ(run_program(file_menu), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(file_menu_list().selected_file, 1);
    EXPECT_EQ(picture_header.depth, 321) << "the info box follows";
    headless_mouse(MOUSE_DOUBLE_CLICK, 30, 100);
    EXPECT_EQ(run_program(file_menu), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_STREQ(current_name, "b.orx");
    EXPECT_EQ(headless_help().rfind("Work mode:", 0), 0u);
}

// Where the screens read single keys (fields, questions), a mouse event is
// passed over rather than taken for an answer.
TEST_F(WindowTest, QuestionsAndFieldsPassOverTheMouse) {
    load_overview();
    headless_keys({KEY_DOWN, KEY_ENTER});
    headless_mouse(MOUSE_CLICK, 30, 100);
    headless_key_text("M");
    headless_mouse(MOUSE_CLICK, 30, 100);
    headless_keys({KEY_ENTER, '9', KEY_ENTER});
    headless_mouse(MOUSE_DOUBLE_CLICK, 500, 351);
    headless_keys({'Y'});
    set_jump_mode(JUMP_ON);
    int16_t result;
    EXPECT_EQ(run_zoom_dialogue(100, 40, &result), PROGRAM_RETURNED);
    EXPECT_EQ(result, ZOOM_NEW_PICTURE) << "computed";
    EXPECT_STREQ(current_name, "M.orx");
    EXPECT_TRUE(std::filesystem::exists("M.orx"));
}

}  // namespace
