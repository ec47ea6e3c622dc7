// The whole program under storms of random keys and mouse events from fixed
// seeds, from a folder with the overview and a few zoomed pictures: it never
// crashes or hangs (an alarm ends a run that stops reading keys), and no
// picture is ever lost: every picture file left is whole, no picture traces back to
// itself, and no temporary file stays behind. Deep children (D) are made
// and checked as well. A long run is made by hand:
//   ORX_SOAK_KEYS=100000 ORX_SOAK_SEEDS=1 ./test_ui --gtest_filter='Soak*'
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <strings.h>

#include "frame/frame.h"
#include "platform/platform.h"
#include "state/state.h"
#include "store/deep_file.h"
#include "store/picture_file.h"
#include "store/pool.h"
#include "store/records.h"
#include "ui/menu.h"
#include "ui/ui_fixtures.h"
#include "ui/work_fixtures.h"

namespace {

enum { UNIFORM_BYTES = 8, COMPUTED_BYTES = 206, EDGES_END = 1672 };

long environment_number(const char *name, long fallback) {
    const char *text = std::getenv(name);
    return text != nullptr ? std::atol(text) : fallback;
}

// A key a user might press anywhere: arrows, PgUp/PgDn and Insert as
// extended keys (which also end the input fields), Enter, Esc, answers,
// a few letters and digits, Backspace; the keys of work mode beyond its
// menu (D for a deep child, N for a nucleus, S and + - for smooth colour); F1 (which the desktop keeps for its
// help, so that here it is a key no screen knows); and the mouse: a click,
// a double click or the wheel anywhere on the screen or just off it. Digits
// are rare, so that a depth typed by chance stays small and no computation
// runs for long.
// Now and then a user who knows the keys asks for a deep child: D, a square
// of up to 60 points, a name, a small depth and Y, so that deep zooms run
// (and are interrupted, and meet the other keys) inside the storm.
void queue_deep_zoom(std::mt19937 &random) {
    std::uniform_int_distribution<int> side(1, 60), name(0, 2);
    headless_keys({'D'});
    for (int k = side(random); k > 0; --k)
        headless_key_extended(KEY_DOWN);
    headless_keys({KEY_ENTER});
    static const char *const names[] = {"kid", "four", "deeper"};  // four.orxd is there already
    headless_key_text(names[name(random)]);
    headless_keys({KEY_ENTER});
    headless_key_text("300");
    headless_keys({KEY_ENTER, 'Y'});
}

void queue_random_key(std::mt19937 &random) {
    if (std::uniform_int_distribution<int>(0, 199)(random) == 0) {
        queue_deep_zoom(random);
        return;
    }
    static const int extended[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT,
                                   KEY_PGUP, KEY_PGDN, KEY_INSERT};
    static const int plain[] = {KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ESC, 'Y', 'y', 'N', 'a', 'b', 'l',
                                'L', KEY_BACKSPACE, '1', '5', '9', 'D', 'S', '+', '-', 'n'};
    enum { PLAIN_KEYS = sizeof plain / sizeof plain[0] };
    static const MouseKind mouse[] = {MOUSE_CLICK, MOUSE_CLICK, MOUSE_DOUBLE_CLICK, MOUSE_WHEEL};
    enum { F1_SCAN_CODE = 59 };
    std::uniform_int_distribution<int> pick(0, 99), x(-10, SCREEN_WIDTH + 9), y(-10, SCREEN_HEIGHT + 9);
    int roll = pick(random);
    if (roll < 45)
        headless_key_extended(extended[roll % 7]);
    else if (roll < 47)
        headless_key_extended(F1_SCAN_CODE);
    else if (roll < 55)
        headless_mouse(mouse[roll % 4], x(random), y(random), roll % 2 ? 1 : -1);
    else
        headless_keys({plain[roll % PLAIN_KEYS]});
}

// Whole: the header of a picture and exactly one record per cell, the
// file's length that of its records.
::testing::AssertionResult is_whole_picture(const std::string &name) {
    long size = static_cast<long>(std::filesystem::file_size(name));
    load_picture(name.c_str());
    const long uniform = cells_of_kind(RECORD_UNIFORM), computed = cells_of_kind(RECORD_COMPUTED);
    if (uniform + computed != CELLS * CELLS ||
        size != EDGES_END + UNIFORM_BYTES * uniform + COMPUTED_BYTES * computed)
        return ::testing::AssertionFailure() << name << " is not whole (" << size << " bytes)";
    if (picture_header.depth < 1 || picture_header.depth > 32000 || picture_header.origin_size > 0)
        return ::testing::AssertionFailure() << name << " has no picture's header";
    return ::testing::AssertionSuccess();
}

bool has_ending(const std::string &name, const char *ending) {
    size_t n = std::strlen(ending);
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, ending) == 0;
}

// The parent names of the pictures present (both kinds), lower-cased; every
// one is whole: a deep picture is one its reader takes, with a count for
// each of its points.
std::map<std::string, std::string> parents_of_pictures(void) {
    std::map<std::string, std::string> parents;
    for (const auto &entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string(), parent;
        if (has_ending(name, ".orx")) {
            EXPECT_TRUE(is_whole_picture(name));
            parent = picture_header.parent_name;
        } else if (has_ending(name, ".orxd")) {
            DeepFile deep;
            std::string error;
            EXPECT_TRUE(deep_file_read(name.c_str(), deep, error)) << name << ": " << error;
            parent = deep.parent;
        } else {
            continue;
        }
        for (std::string *s : {&name, &parent})
            for (char &c : *s)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        parents[name] = parent;
    }
    return parents;
}

// No chain of parents among the pictures present comes back to where it
// started.
void expect_every_trace_ends(void) {
    std::map<std::string, std::string> parents = parents_of_pictures();
    for (const auto &[start, first_parent] : parents) {
        std::set<std::string> seen = {start};
        for (std::string at = first_parent; parents.count(at) != 0; at = parents[at]) {
            ASSERT_TRUE(seen.insert(at).second) << "the trace of " << start << " loops at " << at;
        }
    }
}

// Only pictures and screenshots: a temporary file left would be a save that
// neither finished nor cleaned up.
void expect_no_stray_files(void) {
    for (const auto &entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string();
        bool picture = has_ending(name, ".orx") || has_ending(name, ".orxd");
        bool screenshot = name.rfind("screen", 0) == 0 && name.size() == 13;
        EXPECT_TRUE((picture || screenshot) && name[0] != '.') << "stray file " << name;
    }
}

class SoakTest : public StartedTest, public ::testing::WithParamInterface<unsigned> {
  protected:
    void SetUp() override {
        StartedTest::SetUp();
        headless_expect_keys_to_run_dry(true);
        compute_overview_file();
        compute_child_file("one.orx", 100, 40, 200, 60);
        compute_child_file("two.orx", 50, 50, 100, 80);
        std::strcpy(current_name, "all.orx");
        compute_child_file("three.orx", 0, 0, 20, 40);
        ASSERT_EQ(run_orxtool("deep --from one.orx 100 100 100 200 four.orxd"), 0);
        ASSERT_EQ(run_orxtool("deep --from four.orxd 0 0 200 300 five.orxd"), 0);
    }
};

// The program runs from start-up each time it ends (Esc in the file menu,
// a fatal message); one run in four gets a Print Screen request at a random
// moment, answered by the interrupt menu or, outside a computation, by a
// screenshot.
TEST_P(SoakTest, RandomKeysNeverHangTheProgramOrLoseAPicture) {
    std::mt19937 random(GetParam());
    long keys_left = environment_number("ORX_SOAK_KEYS", 3000);
    std::uniform_int_distribution<long> request_after(1, 400000);
    long runs = 0, requests = 0;
    while (keys_left > 0) {
        long batch = keys_left < 400 ? keys_left : 400;
        for (long k = 0; k < batch; ++k)
            queue_random_key(random);
        keys_left -= batch;
        while (headless_keys_left() > 0) {
            alarm(120);
            bool request = random() % 4 == 0;
            headless_print_screen_after(request ? request_after(random) : 0);
            requests += request;
            int status = run_program(orx_main);
            alarm(0);
            release_startup_buffers();
            ASSERT_TRUE(status == 0 || status == HEADLESS_KEYS_EXHAUSTED) << "status " << status;
            ++runs;
            expect_no_stray_files();
            if (status == HEADLESS_KEYS_EXHAUSTED)
                break;
        }
        expect_every_trace_ends();
        if (HasFailure())
            return;
    }
    EXPECT_GT(runs, 0);
    if (std::getenv("ORX_SOAK_REPORT") != nullptr) {
        std::printf("seed %u: %ld program runs, %ld Print Screen requests, pictures at the end:",
                    GetParam(), runs, requests);
        for (const auto &[name, parent] : parents_of_pictures())
            std::printf(" %s (from %s)", name.c_str(), parent.empty() ? "-" : parent.c_str());
        std::printf("\n");
    }
}

std::vector<unsigned> soak_seeds(void) {
    long count = environment_number("ORX_SOAK_SEEDS", 3);
    std::vector<unsigned> seeds;
    for (long s = 1; s <= count; ++s)
        seeds.push_back(static_cast<unsigned>(environment_number("ORX_SOAK_FIRST_SEED", 1) + s - 1));
    return seeds;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, ::testing::ValuesIn(soak_seeds()));

}  // namespace
