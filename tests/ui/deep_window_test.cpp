// Deep pictures in the window, through the headless backend: D makes a deep
// child whose counts are orxtool deep --from's of the same square, the file
// menu lists, loads and deletes .orxd pictures with the .orx ones, a trace
// walks back through deep parents into the .orx chain, and a damaged .orxd
// is refused with a message while everything else stays.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/screen.h"
#include "platform/keys.h"
#include "state/geometry.h"
#include "state/state.h"
#include "store/deep_file.h"
#include "support/tool_run.h"
#include "ui/crosshair.h"
#include "ui/deep_compute.h"
#include "ui/file_menu.h"
#include "ui/nucleus_aim.h"
#include "ui/overview.h"
#include "ui/shown_picture.h"
#include "ui/work_fixtures.h"
#include "ui/work_mode.h"

namespace {

// A picture of 80-bit spacing 1e-17, three levels above the end stop: its
// children of 20 points have spacings of 5e-19, where the deep render
// works by perturbation against an MPFR reference.
const char fine_at[] = "at -0.743643887037151 0.131825904205330 4e-15 400 fine";

class DeepWindowTest : public StartedTest {
  protected:
    void SetUp() override {
        StartedTest::SetUp();
        headless_expect_keys_to_run_dry(true);
    }
};

// The keys of D at the crosshair's place (the middle, 200, 200): a square
// of `side` points grown one point a key, the name, the depth, yes.
void press_deep_dialogue(const char *name, int side, const char *depth) {
    set_jump_mode(JUMP_OFF);
    press('D');
    press(KEY_DOWN, side);
    press(KEY_ENTER);
    headless_key_text(name);
    press(KEY_ENTER);
    headless_key_text(depth);
    press(KEY_ENTER);
    press('Y');
}

// The counts orxtool deep --counts writes: rows of numbers, top row first.
std::vector<int32_t> counts_file(const std::string &path) {
    std::ifstream in(path);
    std::vector<int32_t> counts;
    for (long value; in >> value;)
        counts.push_back(static_cast<int32_t>(value));
    return counts;
}

DeepFile read_deep(const char *name) {
    DeepFile file;
    std::string why;
    EXPECT_TRUE(deep_file_read(name, file, why)) << name << ": " << why;
    return file;
}

// Work mode on the picture shown until the keys run out.
void work_until_keys_run_out(void) {
    int16_t result;
    ASSERT_EQ(run_work_mode(&result), HEADLESS_KEYS_EXHAUSTED);
}

void load_shown(const char *name) {
    std::string why;
    clear_work_area(true);
    ASSERT_TRUE(load_shown_picture(name, why)) << why;
    show_shown_info();
}

TEST_F(DeepWindowTest, DMakesTheDeepChildThatOrxtoolDeepFromMakes) {
    ASSERT_EQ(run_orxtool(fine_at), 0);
    load_for_work_test("fine.orx");
    press_deep_dialogue("kid", 20, "8000");
    work_until_keys_run_out();
    ASSERT_TRUE(shown_is_deep());
    EXPECT_STREQ(current_name, "kid.orxd");
    DeepFile kid = read_deep("kid.orxd");
    EXPECT_EQ(kid.parent, "fine.orx");
    EXPECT_EQ(kid.origin_x, 200);
    EXPECT_EQ(kid.origin_y, 200);
    EXPECT_EQ(kid.origin_size, 20);
    EXPECT_EQ(kid.depth, 8000);

    ToolRun run = orxtool("deep --from fine.orx 200 200 20 8000 tool.png --counts tool.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<int32_t> tool = counts_file("tool.txt");
    ASSERT_EQ(tool.size(), size_t{PICTURE_POINTS} * PICTURE_POINTS);
    EXPECT_EQ(kid.counts, tool);
    // Not one colour: the square holds escaping points of many counts.
    EXPECT_NE(std::count(tool.begin(), tool.end(), tool[0]), static_cast<long>(tool.size()));

    // The readout shows the stored count at the crosshair, the middle.
    int32_t middle = kid.counts[200 * PICTURE_POINTS + 200];
    EXPECT_EQ(work_cursor.shown, middle == kid.depth + 1 ? kid.depth : middle);
}

// A deep square of no side is not taken: Enter leaves the sizing as it
// was, and the title says what is wanted.
TEST_F(DeepWindowTest, ADeepSquareOfNoSideIsToldToGrow) {
    ASSERT_EQ(run_orxtool(fine_at), 0);
    load_for_work_test("fine.orx");
    press('D');
    press(KEY_ENTER);
    work_until_keys_run_out();
    EXPECT_EQ(headless_status(),
              "zoom square 0 points: a deep picture takes 1 or more; Down/Right grow it, Esc cancels | F1: keys");
}

TEST_F(DeepWindowTest, DeepZoomsGoOnFromADeepPictureAndNeverReplaceWithoutYes) {
    ASSERT_EQ(run_orxtool(fine_at), 0);
    ASSERT_EQ(run_orxtool("deep --from fine.orx 190 190 20 2000 one.orxd"), 0);
    load_shown("one.orxd");
    // SET TOP LEFT CORNER of a deep picture makes a deep child too.
    set_jump_mode(JUMP_OFF);
    press(KEY_ENTER);
    press(KEY_DOWN, 40);
    press(KEY_ENTER);
    headless_key_text("two");
    press(KEY_ENTER);
    headless_key_text("2500");
    press(KEY_ENTER);
    press('Y');
    work_until_keys_run_out();
    DeepFile two = read_deep("two.orxd");
    EXPECT_EQ(two.parent, "one.orxd");
    EXPECT_EQ(two.origin_size, 40);
    ToolRun run = orxtool("deep --from one.orxd 200 200 40 2500 tool.png --counts tool.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(two.counts, counts_file("tool.txt"));

    // The same name again: N at the question keeps the picture and asks for
    // another name, which an empty one cancels.
    std::vector<uint8_t> before = read_file_bytes("two.orxd");
    load_shown("one.orxd");
    set_jump_mode(JUMP_OFF);
    press('D');
    press(KEY_DOWN, 10);
    press(KEY_ENTER);
    headless_key_text("two");
    press(KEY_ENTER);
    press('N');
    press(KEY_ENTER);
    work_until_keys_run_out();
    EXPECT_EQ(read_file_bytes("two.orxd"), before);
    EXPECT_STREQ(current_name, "one.orxd");

    // From a grandchild, its grandparent's name is asked again (the trace
    // would come round for ever): the next name typed is the child's.
    ASSERT_EQ(run_orxtool("deep --from two.orxd 100 100 100 2500 three.orxd"), 0);
    std::vector<uint8_t> one = read_file_bytes("one.orxd");
    load_shown("three.orxd");
    set_jump_mode(JUMP_OFF);
    press('D');
    press(KEY_DOWN, 10);
    press(KEY_ENTER);
    headless_key_text("ONE\rkid\r2500\r");
    press('Y');
    work_until_keys_run_out();
    EXPECT_EQ(read_file_bytes("one.orxd"), one);
    EXPECT_STREQ(current_name, "kid.orxd");
    EXPECT_EQ(read_deep("kid.orxd").parent, "three.orxd");
}

TEST_F(DeepWindowTest, TraceWalksBackThroughDeepParentsIntoTheOrxChain) {
    compute_overview_file();
    ASSERT_EQ(run_orxtool("zoom all.orx 100 40 200 250 sea.orx"), 0);
    ASSERT_EQ(run_orxtool("deep --from sea.orx 100 100 50 400 d1.orxd"), 0);
    ASSERT_EQ(run_orxtool("deep --from d1.orxd 150 150 100 500 d2.orxd"), 0);
    load_shown("d2.orxd");
    press(KEY_PGUP);  // TRACE ORIGIN
    press(KEY_ENTER);
    press(KEY_ENTER);
    press(KEY_ENTER);
    press(KEY_ENTER);
    work_until_keys_run_out();
    const std::vector<std::string> &statuses = headless_statuses();
    std::string walked;
    for (const std::string &s : statuses)
        if (s.rfind("tracing ", 0) == 0)
            walked = s;
    EXPECT_EQ(walked.rfind("tracing ALL < SEA < D1 < D2: the first of its chain", 0), 0u) << walked;
    EXPECT_FALSE(shown_is_deep());
    EXPECT_STRCASEEQ(current_name, "all.orx");

    // Space on a deep parent works on it.
    load_shown("d2.orxd");
    press(KEY_PGUP);
    press(KEY_ENTER);
    press(KEY_SPACE);
    work_until_keys_run_out();
    EXPECT_TRUE(shown_is_deep());
    EXPECT_STREQ(current_name, "d1.orxd");
    EXPECT_EQ(shown_depth(), 400);
}

bool some_status_has(const std::string &text) {
    for (const std::string &s : headless_statuses())
        if (s.find(text) != std::string::npos)
            return true;
    return false;
}

TEST_F(DeepWindowTest, FileMenuListsLoadsAndDeletesDeepPictures) {
    compute_overview_file();
    ASSERT_EQ(run_orxtool("deep --from all.orx 100 40 200 300 kid.orxd"), 0);
    ASSERT_EQ(run_orxtool("deep --from kid.orxd 0 0 100 300 grandkid.orxd"), 0);
    // The listing: both kinds in name order; the folder count counts both.
    EXPECT_EQ(run_program([] { file_menu_pass(); }), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_EQ(file_menu_list().file_count, 3);
    EXPECT_TRUE(some_status_has(": 3 pictures")) << headless_status();

    // DELETE of the overview names the deep picture zoomed from it.
    press(KEY_PGDN);
    press(KEY_ENTER);
    press('N');
    EXPECT_EQ(run_program([] { file_menu_pass(); }), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_TRUE(some_status_has("delete ALL? 1 picture here was zoomed from it"));
    EXPECT_TRUE(std::filesystem::exists("all.orx"));
    // And of KID the deep one zoomed from it: the second entry.
    press(KEY_DOWN, 2);
    press(KEY_PGDN);
    press(KEY_ENTER);
    press('Y');
    EXPECT_EQ(run_program([] { file_menu_pass(); }), PROGRAM_RETURNED);
    EXPECT_TRUE(some_status_has("delete KID? 1 picture here was zoomed from it"));
    EXPECT_FALSE(std::filesystem::exists("kid.orxd"));

    // LOAD of GRANDKID, now the second entry: work mode on the deep picture.
    reset_ui_state();
    press(KEY_DOWN);
    press(KEY_ENTER);
    EXPECT_EQ(run_program([] { file_menu_pass(); }), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_TRUE(shown_is_deep());
    EXPECT_STREQ(current_name, "grandkid.orxd");
    EXPECT_EQ(shown_depth(), 300);
}

TEST_F(DeepWindowTest, ADamagedDeepPictureIsRefusedAndNothingElseChanges) {
    compute_overview_file();
    ASSERT_EQ(run_orxtool("deep --from all.orx 100 40 200 300 kid.orxd"), 0);
    std::vector<uint8_t> bytes = read_file_bytes("kid.orxd");
    ASSERT_GT(bytes.size(), 200u);
    for (size_t cut : {bytes.size() / 2, size_t{10}}) {
        SCOPED_TRACE(cut);
        write_file_bytes("bad.orxd", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        std::vector<uint8_t> overview = read_file_bytes("all.orx");
        reset_ui_state();
        // all, bad, kid: LOAD of bad is refused, the pass ends.
        press(KEY_DOWN);
        press(KEY_ENTER);
        press(KEY_SPACE);  // the key the message waits for
        EXPECT_EQ(run_program([] { file_menu_pass(); }), PROGRAM_RETURNED);
        EXPECT_EQ(headless_status().rfind("refused: ", 0), 0u) << headless_status();
        EXPECT_FALSE(shown_is_deep());
        EXPECT_EQ(read_file_bytes("all.orx"), overview);
        EXPECT_EQ(read_file_bytes("kid.orxd"), bytes);
    }
}

}  // namespace

namespace {

// Print Screen during a deep zoom opens the interrupt menu: GO BACK TO FILE
// MENU ends work mode and leaves no file (nor a temporary one); CONTINUE
// PROCESS lets the picture be made and saved.
TEST_F(DeepWindowTest, PrintScreenInterruptsADeepZoom) {
    compute_overview_file();
    const std::vector<std::string> before = folder_entries();
    for (bool go_back : {true, false}) {
        SCOPED_TRACE(go_back ? "go back" : "continue");
        load_for_work_test("all.orx");
        reset_ui_state();
        press_deep_dialogue("kid", 30, "3000");
        headless_print_screen_at_keep_alive(3);
        if (go_back)
            press(KEY_PGDN, 2);
        press(KEY_ENTER);
        int16_t result;
        int status = run_work_mode(&result);
        if (go_back) {
            EXPECT_EQ(status, PROGRAM_RETURNED);
            EXPECT_EQ(result, WORK_ABANDONED);
            EXPECT_EQ(folder_entries(), before);
        } else {
            EXPECT_EQ(status, HEADLESS_KEYS_EXHAUSTED);
            EXPECT_TRUE(shown_is_deep());
            EXPECT_EQ(read_deep("kid.orxd").depth, 3000);
        }
    }
}

// The title during a deep computation, parted: the share done (per mille),
// the time elapsed and the time left ("" before there is an estimate), and
// what follows them.
struct DeepProgressTitle {
    int per_mille = -1;
    std::string elapsed, left, tail;
};

bool read_deep_progress(const std::string &status, const char *name, DeepProgressTitle &p) {
    const std::string head = std::string("computing ") + name + " (deep): ";
    if (status.rfind(head, 0) != 0)
        return false;
    const char *rest = status.c_str() + head.size();
    int whole = 0, tenth = 0, end = 0, end_left = 0;
    char elapsed[8] = "", left[8] = "";
    if (std::sscanf(rest, "%d.%1d%% done, %7[0-9:] elapsed%n", &whole, &tenth, elapsed, &end) != 3 || end == 0)
        return false;
    p.per_mille = whole * 10 + tenth;
    p.elapsed = elapsed;
    if (std::sscanf(rest + end, ", about %7[0-9:] left%n", left, &end_left) == 1 && end_left > 0) {
        p.left = left;
        end += end_left;
    }
    p.tail = rest + end;
    // sscanf takes any run of blanks for one: the text must be exactly this.
    char exact[64];
    std::snprintf(exact, sizeof exact, "%d.%d%% done, %s elapsed", whole, tenth, elapsed);
    return status == head + exact + (p.left.empty() ? "" : ", about " + p.left + " left") + p.tail;
}

uint32_t progress_jump_ms;
void jump_the_clock(void) { headless_advance_clock(progress_jump_ms); }

// While D computes, the title tells the share of the whole computation done,
// never going back and never 100 % before the end, with the time elapsed
// and Print Screen; once the clock has moved the time left is told too
// (here a handler in place of the interrupt menu moves it by 65 s). When the
// picture is done the title is the new picture's.
TEST_F(DeepWindowTest, TheTitleTellsADeepComputationsShareAndTime) {
    ASSERT_EQ(run_orxtool(fine_at), 0);
    load_for_work_test("fine.orx");
    press_deep_dialogue("kid", 20, "8000");
    work_until_keys_run_out();
    std::vector<DeepProgressTitle> shown;
    for (const std::string &status : headless_statuses()) {
        DeepProgressTitle p;
        if (read_deep_progress(status, "KID", p))
            shown.push_back(p);
    }
    ASSERT_GE(shown.size(), 2u) << "the share is shown as the picture grows";
    int last = 0, between = 0;
    for (const DeepProgressTitle &p : shown) {
        EXPECT_EQ(p.tail, " | Print Screen to interrupt | F1: keys");
        EXPECT_GE(p.per_mille, last) << "the share never goes back";
        EXPECT_LT(p.per_mille, 1000) << "100 % only once it is done";
        EXPECT_EQ(p.elapsed, "0:00");
        EXPECT_EQ(p.left, "") << "no estimate from no time";
        between += p.per_mille > 0 ? 1 : 0;
        last = p.per_mille;
    }
    EXPECT_GT(between, 0) << "a share between nothing and the whole is shown";
    EXPECT_EQ(headless_status().rfind("KID (from FINE) | depth 8000 | deep, level 19 |", 0), 0u) << headless_status();

    const size_t before = headless_statuses().size();
    DeepSquare square;
    shown_child_square(200, 200, 20, 8000, PICTURE_POINTS, square);
    progress_jump_ms = 65000;
    set_print_screen_handler(jump_the_clock);
    headless_print_screen_at_keep_alive(3);
    DeepPicture picture;
    std::string why;
    ASSERT_EQ(compute_deep_picture(square, "again.orxd", true, false, picture, why), DEEP_COMPUTED) << why;
    bool estimated = false;
    for (size_t i = before; i < headless_statuses().size(); ++i) {
        const std::string &status = headless_statuses()[i];
        DeepProgressTitle p;
        if (!read_deep_progress(status, "AGAIN", p))
            continue;
        EXPECT_EQ(p.tail, " | F1: keys") << "no Print Screen where it does not interrupt";
        if (p.elapsed == "1:05")
            estimated = estimated || !p.left.empty();
        else
            EXPECT_EQ(p.left, "") << status;
    }
    EXPECT_TRUE(estimated) << "the time left follows the clock";
}

}  // namespace

namespace {

// The level is the spacing's whole exponent, on the panel and in the title
// (1003, never the last two digits), and a point of a thousand places is
// its picture's centre plus its offset.
TEST_F(DeepWindowTest, AFarDeepPictureShowsItsWholeLevelAndACutPoint) {
    ASSERT_EQ(run_orxtool("deep -0.75 0.1 4e-1001 100 far.orxd"), 0);
    load_shown("far.orxd");
    work_until_keys_run_out();
    EXPECT_EQ(shown_level(), 1003);
    EXPECT_TRUE(shows_text(510, 325, "LEVEL 1003", colour_text, 0));
    const std::string status = headless_status();
    EXPECT_NE(status.find("| depth 100 | deep, level 1003 |"), std::string::npos) << status;
    EXPECT_NE(status.find("| spacing 1.00e-1003 |"), std::string::npos) << status;
    EXPECT_NE(status.find("| -0.75 + 0.1i | x 200, y 200 |"), std::string::npos) << status;
    EXPECT_LT(status.size(), 300u) << status;
}

}  // namespace

namespace {

// S on either kind: smooth colours in place of the counts' (the title says
// so, with the density), + makes them denser, S again brings back the
// counts' colours exactly.
TEST_F(DeepWindowTest, SmoothColourGoesOnAndOffOnBothKinds) {
    compute_overview_file();
    ASSERT_EQ(run_orxtool("deep --from all.orx 100 40 200 300 kid.orxd"), 0);
    for (const char *name : {"all.orx", "kid.orxd"}) {
        SCOPED_TRACE(name);
        reset_ui_state();
        load_shown(name);
        // The picture as the counts colour it, without the crosshair's lines.
        const std::vector<uint8_t> counts = picture_without_cursor(200, 200);
        press('S');
        work_until_keys_run_out();
        EXPECT_NE(picture_without_cursor(200, 200), counts);
        std::string status = headless_status();
        size_t at = status.find("smooth colour, density ");
        ASSERT_NE(at, std::string::npos) << status;
        const double density = std::strtod(status.c_str() + at + 23, nullptr);
        EXPECT_GT(density, 0);
        press('+');
        work_until_keys_run_out();
        status = headless_status();
        EXPECT_NEAR(std::strtod(status.c_str() + status.find("density ") + 8, nullptr), density * 1.5,
                    density * 0.01)
            << status;
        press('S');
        work_until_keys_run_out();
        EXPECT_EQ(headless_status().find("smooth colour"), std::string::npos);
        EXPECT_EQ(picture_without_cursor(200, 200), counts);
    }
}

}  // namespace

namespace {

// Ctrl+C on a deep picture copies the deep --from line that makes its counts
// again; at the end stop, the line of the square about the crosshair, which
// orxtool takes.
TEST_F(DeepWindowTest, CtrlCCopiesADeepLineThatOrxtoolTakes) {
    ASSERT_EQ(run_orxtool(fine_at), 0);
    ASSERT_EQ(run_orxtool("deep --from fine.orx 190 190 20 2000 one.orxd"), 0);
    load_shown("one.orxd");
    press(KEY_COPY);
    work_until_keys_run_out();
    std::string line = headless_clipboard();
    ASSERT_EQ(line, "orxtool deep --from fine.orx 190 190 20 2000 one.png");
    ToolRun run = orxtool(line.substr(std::strlen("orxtool ")) + " --counts again.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(counts_file("again.txt"), read_deep("one.orxd").counts);

    // Three zooms of side 4 take fine.orx (spacing 1e-17) to the end stop.
    std::string parent = "fine.orx";
    for (const char *child : {"e1", "e2"}) {
        ASSERT_EQ(run_orxtool("zoom " + parent + " 200 200 40 400 " + child), 0);
        parent = std::string(child) + ".orx";
    }
    load_for_work_test("e2.orx");
    ASSERT_EQ(picture_header.step < 1e-18L, true);
    set_jump_mode(JUMP_OFF);
    press(KEY_RIGHT, 190);  // the square about x = 390 is moved in
    press(KEY_COPY);
    work_until_keys_run_out();
    line = headless_clipboard();
    EXPECT_EQ(line, "orxtool deep --from e2.orx 359 180 40 400 e2-deep.png");
    run = orxtool(line.substr(std::strlen("orxtool ")));
    EXPECT_EQ(run.status, 0) << line << "\n" << run.err;
}

// What was the deep end (level 4798) zooms on: the child's points are
// closer than 1e-4800, its counts those orxtool deep --from makes.
TEST_F(DeepWindowTest, APictureAtTheOldDeepEndZoomsOn) {
    const std::string re = "1.234567e-4799", im = "1." + std::string(4798, '0') + "7654321";
    ASSERT_EQ(run_orxtool("deep " + re + " " + im + " 4e-4796 14000 edge.orxd"), 0);
    load_shown("edge.orxd");
    ASSERT_EQ(shown_level(), 4798);
    press_deep_dialogue("kid", 20, "14000");
    work_until_keys_run_out();
    ASSERT_STREQ(current_name, "kid.orxd");
    EXPECT_EQ(shown_level(), 4800);
    DeepFile kid = read_deep("kid.orxd");
    ToolRun run = orxtool("deep --from edge.orxd " + std::to_string(kid.origin_x) + " " +
                          std::to_string(kid.origin_y) + " " + std::to_string(kid.origin_size) +
                          " 14000 tool.png --counts tool.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(kid.counts, counts_file("tool.txt"));
    EXPECT_NE(std::count(kid.counts.begin(), kid.counts.end(), kid.counts[0]), static_cast<long>(kid.counts.size()));
}

// A deep picture whose points are as close as the deep render goes refuses
// a further zoom with a message and a key, as the end stop does; its five
// digits of level fit the panel.
TEST_F(DeepWindowTest, TheDeepEndRefusesAZoomWithAMessage) {
    ASSERT_EQ(run_orxtool("deep -0.75 0.1 4e-99996 10 last.orxd"), 0);
    load_shown("last.orxd");
    ASSERT_EQ(shown_level(), 99998);
    press(KEY_ENTER);
    work_until_keys_run_out();
    EXPECT_TRUE(note_shows("Deep end! No finer zoom is possible.", colour_label));
    EXPECT_EQ(headless_status().rfind("deep end: ", 0), 0u) << headless_status();
    EXPECT_TRUE(shows_text(510, 325, "LEVEL 99998", colour_text, 0));
}

}  // namespace

namespace {

// NEW after a deep picture works on the overview as an .orx picture.
TEST_F(DeepWindowTest, NewAfterADeepPictureShowsTheOverview) {
    compute_overview_file();
    ASSERT_EQ(run_orxtool("deep --from all.orx 100 40 200 300 kid.orxd"), 0);
    load_shown("kid.orxd");
    ASSERT_TRUE(shown_is_deep());
    std::filesystem::remove("all.orx");
    EXPECT_EQ(run_program([] { new_overview_picture(); }), HEADLESS_KEYS_EXHAUSTED);
    EXPECT_FALSE(shown_is_deep());
    EXPECT_EQ(shown_depth(), 150);
    EXPECT_EQ(headless_status().rfind("ALL (the overview) | depth 150 |", 0), 0u) << headless_status();
}

// N from a corner: the period-3 minibrot lies at (300, 300), beyond the
// square about the crosshair, but in the picture, and the crosshair goes
// there.
TEST_F(DeepWindowTest, NFindsTheMinibrotOfThePictureFromItsCorner) {
    ASSERT_EQ(run_orxtool("deep -1.854877666 0.1 0.4 400 three.orxd"), 0);
    load_shown("three.orxd");
    int16_t x = 10, y = 10;
    ASSERT_TRUE(aim_at_nucleus(&x, &y));
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);
    EXPECT_NE(headless_status().find("nucleus of period 3,"), std::string::npos) << headless_status();
}

// A count of seven digits shows whole in the readout: no swatch is drawn
// over its last digit, whatever the crosshair did before.
TEST_F(DeepWindowTest, ASevenDigitCountShowsWhole) {
    DeepFile file;
    file.re = "-0.75";
    file.im = "0.1";
    file.span = "1e-30";
    file.precision = 160;
    file.size = PICTURE_POINTS;
    file.depth = 1004800;
    file.counts.assign(size_t{PICTURE_POINTS} * PICTURE_POINTS, 1004801);
    std::string why;
    ASSERT_TRUE(deep_file_write("seven.orxd", file, why)) << why;
    load_shown("seven.orxd");
    press(KEY_RIGHT);
    press(KEY_LEFT);
    work_until_keys_run_out();
    // The last digit's column: some pixel of it in the text colour.
    int lit = 0;
    for (int x = 472; x < 476; ++x)
        for (int y = 188; y < 204; ++y)
            lit += headless_pixel(x, y) == colour_text;
    EXPECT_GT(lit, 4);
}

}  // namespace
