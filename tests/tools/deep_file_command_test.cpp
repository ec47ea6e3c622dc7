// orxtool and deep picture files (.orxd): deep --from one gives the counts
// the same square of a deep PNG gives; info shows its origin, parent and
// chain; png colours its stored counts as the deep PNG of the same render
// looks; trail and movie run through chains of both kinds and refuse a
// parent that does not hold its child; and an .orxd is replaced only when
// forced and never while a picture of its folder names it as its parent.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "deep/deep_text.h"
#include "store/deep_file.h"
#include "support/harness.h"
#include "support/png_image.h"
#include "support/tool_run.h"

namespace {

class DeepFileCommands : public OrxTest {};

// The seahorse valley far below the end stop, every point by perturbation:
// a square of many counts (a uniform one would hide a picture left blank).
const char square[] =
    "-0.743643887037158704752191506114774 0.131825904205311970493132056385139 3e-25 40000";

size_t distinct_pixels(const RgbImage &image) {
    std::set<std::vector<uint8_t>> seen;
    for (size_t at = 0; at + 3 <= image.rgb.size(); at += 3)
        seen.insert(std::vector<uint8_t>(image.rgb.begin() + at, image.rgb.begin() + at + 3));
    return seen.size();
}

// The same pixels, each channel within `within` levels.
void expect_same_pixels(const std::string &a, const std::string &b, int within = 0) {
    RgbImage one = read_png_rgb(a), two = read_png_rgb(b);
    ASSERT_GT(one.width, 0) << a;
    ASSERT_EQ(one.width, two.width) << a << " " << b;
    ASSERT_EQ(one.height, two.height);
    int worst = 0;
    for (size_t k = 0; k < one.rgb.size(); ++k)
        worst = std::max(worst, std::abs(one.rgb[k] - two.rgb[k]));
    EXPECT_LE(worst, within) << a << " and " << b << " differ";
    EXPECT_GT(distinct_pixels(two), 20u) << b << " is nearly uniform";
}

std::vector<int32_t> stored_counts(const char *name) {
    DeepFile file;
    std::string error;
    EXPECT_TRUE(deep_file_read(name, file, error)) << error;
    return file.counts;
}

std::vector<int32_t> counts_of_text(const std::string &path) {
    std::vector<int32_t> counts;
    std::ifstream in(path);
    for (int32_t v; in >> v;)
        counts.push_back(v);
    return counts;
}

TEST_F(DeepFileCommands, AChildOfAnOrxdHasTheCountsOfTheSameSquareOfADeepPng) {
    const std::string numbers = std::string("deep ") + square;
    ASSERT_EQ(orxtool(numbers + " p.png --size 41").status, 0);
    ToolRun run = orxtool(numbers + " p.orxd --size 41 --counts p.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(stored_counts("p.orxd"), counts_of_text("p.txt"));
    ASSERT_EQ(orxtool("deep --from p.png 7 11 20 40000 c.png --size 33 --counts from_png.txt").status, 0);
    run = orxtool("deep --from p.orxd 7 11 20 40000 c.orxd --size 33 --counts from_orxd.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(text_of("from_orxd.txt"), text_of("from_png.txt"));
    const std::vector<int32_t> child = counts_of_text("from_png.txt");
    EXPECT_GT(std::set<int32_t>(child.begin(), child.end()).size(), 20u);
    EXPECT_EQ(stored_counts("c.orxd"), counts_of_text("from_png.txt"));
    // The child's square is the PNG child's to the last digit.
    DeepParameters png;
    ASSERT_EQ(read_deep_text("c.png", png), DEEP_TEXT_FOUND);
    DeepFile orxd;
    std::string error;
    ASSERT_TRUE(deep_file_read_head("c.orxd", orxd, error)) << error;
    EXPECT_EQ(orxd.re, png.square.re);
    EXPECT_EQ(orxd.im, png.square.im);
    EXPECT_EQ(orxd.span, png.square.span);
    EXPECT_EQ(orxd.precision, png.square.precision);
    EXPECT_EQ(orxd.parent, "p.orxd");
    // --counts of png writes the stored counts as deep --counts did.
    ASSERT_EQ(orxtool("png c.orxd c2.png --counts again.txt").status, 0);
    EXPECT_EQ(text_of("again.txt"), text_of("from_png.txt"));
}

TEST_F(DeepFileCommands, InfoShowsTheSquareTheOriginAndTheChain) {
    ASSERT_EQ(orxtool("new").status, 0);
    ASSERT_EQ(orxtool("deep --from all.orx 100 40 200 300 a.orxd --size 21 --palette 5").status, 0);
    ASSERT_EQ(orxtool("deep --from a.orxd 3 4 10 400 b.orxd --size 21 --smooth --density 0.5").status, 0);
    ToolRun run = orxtool("info b.orxd");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char *line : {"origin       x 3, y 4, side 10 points\n", "parent       a.orxd\n",
                             "chain        b.orxd < a.orxd < all.orx\n", "depth        400\n",
                             "size         21 x 21 points\n", "palette      1\n",
                             "colouring    smooth, density 0.5, offset 0\n", "spacing      3.125e-02  (resolution level 2)\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " not in\n" << run.out;
    std::vector<uint8_t> bytes = read_file_bytes("b.orxd");
    bytes.resize(bytes.size() - 10);
    write_file_bytes("cut.orxd", bytes);
    run = orxtool("info cut.orxd");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cut.orxd is a damaged deep picture"), std::string::npos) << run.err;
    EXPECT_EQ(orxtool("info gone.orxd").status, 1);
}

// png of an .orxd looks as the deep PNG of the same render, whether the
// colours come from the file or from the options.
TEST_F(DeepFileCommands, PngColoursTheStoredCountsAsADeepPngOfThemLooks) {
    const std::string numbers = std::string("deep ") + square;
    // The stored smooth values are floats: at a density of tens of entries a
    // unit their rounding can move a blended colour by a level.
    struct Case {
        const char *made, *shown, *png;
        int within = 0;
    } cases[] = {
        {"--palette 3", "", "--palette 3"},
        {"--palette 4 --smooth --density 0.25 --offset 7", "", "--palette 4 --smooth --density 0.25 --offset 7"},
        {"--palette 4", "--palette 2 --smooth --density 3", "--palette 2 --smooth --density 3"},
        {"", "--size 30", "--size 30"},
        {"--smooth --density auto", "", "--smooth --density auto", 1},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(orxtool(numbers + " d.orxd --size 25 --force " + c.made).status, 0) << c.made;
        ToolRun run = orxtool(std::string("png d.orxd shown.png --force ") + c.shown);
        ASSERT_EQ(run.status, 0) << c.shown << ": " << run.err;
        ASSERT_EQ(orxtool(numbers + " want.png --size 25 " + c.png).status, 0);
        SCOPED_TRACE(std::string("made with ") + c.made + ", shown with " + c.shown);
        expect_same_pixels("shown.png", "want.png", c.within);
        DeepParameters p;
        ASSERT_EQ(read_deep_text("shown.png", p), DEEP_TEXT_FOUND) << c.shown;
        EXPECT_EQ(p.square.span, "3e-25");
        std::remove("want.png");
    }
    // The output defaults to NAME.png beside it and is never a picture.
    ASSERT_EQ(orxtool("png d.orxd").status, 0);
    EXPECT_GT(read_png_rgb("d.png").width, 0);
    ASSERT_EQ(orxtool(numbers + " e.orxd --size 5").status, 0);
    EXPECT_EQ(orxtool("png d.orxd e.orxd").status, 2);
    EXPECT_EQ(orxtool("png d.orxd x.png --counts e.orxd").status, 2);
    EXPECT_EQ(stored_counts("e.orxd").size(), 25u);
}

// all.orx < a.orxd < b.png < c.orxd: the chain runs through both kinds.
TEST_F(DeepFileCommands, TrailAndMovieFollowTheChainAndRefuseAParentMadeSince) {
    ASSERT_EQ(orxtool("new").status, 0);
    ASSERT_EQ(orxtool("deep --from all.orx 100 40 200 300 a.orxd --size 31").status, 0);
    ASSERT_EQ(orxtool("deep --from a.orxd 5 5 20 300 b.png --size 31").status, 0);
    ASSERT_EQ(orxtool("deep --from b.png 5 5 20 300 c.orxd --size 31").status, 0);
    ToolRun run = orxtool("trail c.orxd t.png");
    ASSERT_EQ(run.status, 0) << run.err;
    RgbImage trail = read_png_rgb("t.png");
    EXPECT_GT(trail.width, 3 * 401);  // four panels
    EXPECT_GT(trail.height, 2 * 401);
    run = orxtool("movie c.orxd film --frames 3 --size 8 --no-video");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GT(read_png_rgb("film/frame00003.png").width, 0);
    run = orxtool("movie all.orx to --frames 3 --size 8 --no-video --to c.orxd");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GT(read_png_rgb("to/frame00003.png").width, 0);
    EXPECT_EQ(orxtool("info a.orxd").out.find("chain        a.orxd < all.orx\n") != std::string::npos, true);

    // b.png made again elsewhere and put in its place: c.orxd's square is
    // not in it.
    ASSERT_EQ(orxtool("deep -1.5 0.5 1e-3 300 other.png --size 31").status, 0);
    ASSERT_EQ(std::rename("other.png", "b.png"), 0);
    for (const char *command : {"trail c.orxd t2.png", "movie c.orxd film2 --frames 3 --size 8 --no-video"}) {
        run = orxtool(command);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.err.find("the parent b.png does not hold the square of c.orxd"), std::string::npos)
            << command << ": " << run.err;
    }
    struct stat info;
    EXPECT_NE(stat("t2.png", &info), 0);
    EXPECT_NE(stat("film2", &info), 0);
}

// A deep picture made from numbers has no .orx picture above it to start a
// film at: movie says so, whatever its bytes look like, and gives the line
// that films from the overview down to it, which works.
TEST_F(DeepFileCommands, AFilmOfADeepPictureFromNumbersIsToldToStartAtTheOverview) {
    ASSERT_EQ(orxtool("new").status, 0);
    for (const char *name : {"far.orxd", "far.png"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(orxtool(std::string("deep -0.75 0.1 1e-30 300 ") + name + " --size 31").status, 0);
        ToolRun run = orxtool(std::string("movie ") + name + " film --frames 3 --size 8 --no-video");
        EXPECT_EQ(run.status, 1);
        const std::string line = std::string("orxtool movie all.orx DIR --frames N --size S --to ") + name + "\n";
        EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
        run = orxtool(std::string("movie all.orx to --frames 3 --size 8 --no-video --force --resume --to ") + name);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_GT(read_png_rgb("to/frame00003.png").width, 0);
    }
}

// The same for a chain of .orx pictures alone: the overview made again as
// another picture of the name.
TEST_F(DeepFileCommands, TrailRefusesAnOrxParentMadeSince) {
    ASSERT_EQ(orxtool("new").status, 0);
    ASSERT_EQ(orxtool("zoom all.orx 100 40 20 300 kid").status, 0);
    ASSERT_EQ(orxtool("trail kid.orx ok.png").status, 0);
    ASSERT_EQ(orxtool("at 0.3 0.5 1e-3 100 other").status, 0);
    ASSERT_EQ(std::rename("other.orx", "all.orx"), 0);
    ToolRun run = orxtool("trail kid.orx t.png");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the parent all.orx does not hold the square of kid.orx"), std::string::npos) << run.err;
}

TEST_F(DeepFileCommands, AnOrxdIsReplacedOnlyWhenForcedAndNeverWhileItIsAParent) {
    ASSERT_EQ(orxtool("new").status, 0);
    ASSERT_EQ(orxtool("deep --from all.orx 100 40 200 300 a.orxd --size 21").status, 0);
    const std::vector<uint8_t> old = read_file_bytes("a.orxd");
    ToolRun run = orxtool("deep --from all.orx 0 0 100 300 a.orxd --size 21");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--force"), std::string::npos) << run.err;
    EXPECT_EQ(orxtool("deep --from all.orx 0 0 100 300 A.ORXD --size 21").status, 2);  // the same file
    EXPECT_EQ(orxtool("deep --from all.orx 0 0 100 300 x.png --counts a.orxd").status, 2);
    EXPECT_EQ(read_file_bytes("a.orxd"), old);
    ASSERT_EQ(orxtool("deep --from all.orx 0 0 100 300 a.orxd --size 21 --force").status, 0);
    EXPECT_NE(read_file_bytes("a.orxd"), old);
    // A child of either kind keeps its parent.
    for (const char *child : {"kid.orxd", "kid.png"}) {
        ASSERT_EQ(orxtool(std::string("deep --from a.orxd 0 0 10 300 ") + child + " --size 5").status, 0);
        const std::vector<uint8_t> parent = read_file_bytes("a.orxd");
        run = orxtool("deep --from all.orx 0 0 50 300 a.orxd --size 21 --force");
        EXPECT_EQ(run.status, 2) << child;
        EXPECT_NE(run.err.find(std::string("the parent of ") + child), std::string::npos) << run.err;
        EXPECT_EQ(read_file_bytes("a.orxd"), parent);
        std::remove(child);
    }
    // A deep PNG never takes the place of an .orxd, whatever its name.
    ASSERT_EQ(std::rename("a.orxd", "looks.png"), 0);
    EXPECT_EQ(orxtool("deep --from all.orx 0 0 100 300 looks.png --size 21").status, 2);
}

// Nor does a child take the name of a picture its parent traces back to
// that has gone (deleted): the chain would come round through the child to
// itself for ever. Either kind of output, from either kind of parent.
TEST_F(DeepFileCommands, AChildNeverTakesTheNameOfAnAncestorThatHasGone) {
    ASSERT_EQ(orxtool("new").status, 0);
    ASSERT_EQ(orxtool("zoom all.orx 100 40 200 300 gone").status, 0);
    ASSERT_EQ(orxtool("zoom gone.orx 0 0 200 300 sub").status, 0);
    ASSERT_EQ(orxtool("deep --from gone.orx 0 0 200 300 went.orxd --size 21").status, 0);
    ASSERT_EQ(orxtool("deep --from went.orxd 0 0 10 300 child.orxd --size 21").status, 0);
    ASSERT_EQ(orxtool("deep --from child.orxd 0 0 10 300 last.orxd --size 21").status, 0);
    std::remove("gone.orx");
    std::remove("went.orxd");
    for (const char *command : {"zoom sub.orx 0 0 10 300 gone", "deep --from last.orxd 0 0 10 300 WENT.orxd --size 5",
                                "deep --from last.orxd 0 0 10 300 went.orxd --size 5 --force"}) {
        ToolRun run = orxtool(command);
        EXPECT_EQ(run.status, 2) << command << "\n" << run.err;
        EXPECT_NE(run.err.find("come round for ever"), std::string::npos) << command << ": " << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists("gone.orx"));
    EXPECT_FALSE(std::filesystem::exists("went.orxd"));
    EXPECT_EQ(orxtool("deep --from last.orxd 0 0 10 300 new.orxd --size 5").status, 0);
}

}  // namespace
