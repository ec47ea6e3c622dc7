// Journeys past the end stop: trail and movie follow a chain from .orx
// pictures into the deep PNGs made from them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

#include "support/harness.h"
#include "support/png_image.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

enum { GAP = 16, PANEL_WIDTH = 417, PANEL_HEIGHT = 441, SHOWN = 400 };

class DeepJourney : public OrxTest {
  protected:
    // start.orx, then d1.png of a square of it and d2.png of a square of
    // d1, at 41 points a side.
    void make_chain() {
        ASSERT_EQ(orxtool("at -0.7436438870371587 0.1318259042053123 1e-12 3000 start").status, 0);
        ToolRun run = orxtool("deep --from start.orx 180 180 40 6000 d1.png --size 41");
        ASSERT_EQ(run.status, 0) << run.err;
        run = orxtool("deep --from d1.png 10 12 20 8000 d2.png --size 41 --palette 4");
        ASSERT_EQ(run.status, 0) << run.err;
    }
};

// The panel point (x, y) of a 41-point deep picture is its nearest point.
int nearest(int v) { return (v * 40 + SHOWN / 2) / SHOWN; }

TEST_F(DeepJourney, TrailRunsFromTheOrxPictureIntoTheDeepPngs) {
    make_chain();
    ToolRun run = orxtool("trail d2.png trail.png");
    ASSERT_EQ(run.status, 0) << run.err;
    RgbImage trail = read_png_rgb("trail.png");
    ASSERT_EQ(trail.width, GAP + 3 * PANEL_WIDTH);
    ASSERT_EQ(trail.height, GAP + PANEL_HEIGHT);
    // The last panel is d2 as its PNG shows it, in its own palette; d1's
    // panel has d2's square (corner 10, 12, side 20 of 40) at 100, 120,
    // side 200 of its 400.
    RgbImage d1 = read_png_rgb("d1.png"), d2 = read_png_rgb("d2.png");
    for (int y = 0; y <= SHOWN; y += 7)
        for (int x = 0; x <= SHOWN; x += 7)
            ASSERT_EQ(std::memcmp(trail.at(GAP + 2 * PANEL_WIDTH + x, GAP + y), d2.at(nearest(x), nearest(y)), 3), 0)
                << x << "," << y;
    const uint8_t *square = trail.at(GAP + PANEL_WIDTH + 100, GAP + 120);
    for (int t = 0; t <= 200; t += 10) {
        EXPECT_EQ(std::memcmp(trail.at(GAP + PANEL_WIDTH + 100 + t, GAP + 120), square, 3), 0) << t;
        EXPECT_EQ(std::memcmp(trail.at(GAP + PANEL_WIDTH + 300, GAP + 120 + t), square, 3), 0) << t;
    }
    EXPECT_NE(std::memcmp(trail.at(GAP + PANEL_WIDTH + 200, GAP + 220), square, 3), 0);
    EXPECT_EQ(std::memcmp(trail.at(GAP + PANEL_WIDTH + 3, GAP + 3), d1.at(0, 0), 3), 0);

    // Without d1 the trail starts at d2, after a note.
    fs::remove("d1.png");
    run = orxtool("trail d2.png cut.png");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("d1.png is missing"), std::string::npos) << run.err;
    EXPECT_EQ(read_png_rgb("cut.png").width, GAP + 2 * PANEL_WIDTH);  // note, d2
    // A PNG that is no deep picture is refused.
    ASSERT_EQ(orxtool("png start.orx plain.png").status, 0);
    EXPECT_NE(orxtool("trail plain.png t.png").status, 0);
}

std::string chunk(const std::string &info, const std::string &key) {
    size_t at = info.find(key + " ");
    if (at == std::string::npos)
        return "";
    size_t start = info.find_first_not_of(' ', at + key.size());
    return info.substr(start, info.find('\n', start) - start);
}

std::string frame(int f) {
    char name[32];
    std::snprintf(name, sizeof name, "film/frame%05d.png", f);
    return name;
}

// The film runs from the .orx picture's square through d1 to d2: its first
// frame is start's render, its last the deep render of d2's square, those
// between deep PNGs whose spans shrink by one ratio.
TEST_F(DeepJourney, MovieGoesOnPastTheEndStopIntoTheDeepPngs) {
    make_chain();
    ToolRun run = orxtool("movie d2.png film --frames 6 --size 21 --no-video");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(orxtool("png start.orx first.png --size 21").status, 0);
    EXPECT_EQ(read_png_rgb(frame(1)).rgb, read_png_rgb("first.png").rgb);
    std::string d2 = orxtool("info d2.png").out;
    run = orxtool("deep " + chunk(d2, "ORX deep re") + " " + chunk(d2, "ORX deep im") + " " +
                  chunk(d2, "ORX deep span") + " 8000 last.png --size 21");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_png_rgb(frame(6)).rgb, read_png_rgb("last.png").rgb);
    std::vector<long double> spans;
    for (int f = 2; f <= 6; ++f) {
        std::string info = orxtool("info " + frame(f)).out;
        ASSERT_NE(chunk(info, "ORX deep span"), "") << f << info;
        spans.push_back(std::strtold(chunk(info, "ORX deep span").c_str(), nullptr));
    }
    for (size_t k = 1; k + 1 < spans.size(); ++k)
        EXPECT_NEAR(static_cast<double>(spans[k] / spans[k - 1]), static_cast<double>(spans[k + 1] / spans[k]), 1e-9);
    EXPECT_EQ(chunk(orxtool("info " + frame(6)).out, "ORX deep depth"), "8000");

    // The same film from start.orx --to d2.png, frame for frame; --resume
    // keeps every frame, and makes them again for other colours.
    std::vector<uint8_t> third = read_file_bytes(frame(3));
    run = orxtool("movie start.orx film --to d2.png --frames 6 --size 21 --no-video --resume");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("6 frames (6 kept from before"), std::string::npos) << run.out;
    EXPECT_EQ(read_file_bytes(frame(3)), third);
    run = orxtool("movie d2.png film --frames 6 --size 21 --no-video --resume --smooth");
    EXPECT_NE(run.out.find("(0 kept from before, 6 made again"), std::string::npos) << run.out;
    EXPECT_EQ(chunk(orxtool("info " + frame(4)).out, "ORX colouring"), "smooth, density 1, offset 0");
}

TEST_F(DeepJourney, MovieToASquareGivenByItsNumbers) {
    ASSERT_EQ(orxtool("at -0.7436438870371587 0.1318259042053123 1e-12 3000 start").status, 0);
    ToolRun run = orxtool("movie start.orx film --frames 3 --size 15 --no-video "
                          "--to -0.74364388703715887077806454349 0.13182590420531229282109735487 2.5e-15 "
                          "--depth 20000");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string last = orxtool("info " + frame(3)).out;
    EXPECT_EQ(chunk(last, "ORX deep depth"), "20000");
    EXPECT_EQ(std::strtold(chunk(last, "ORX deep span").c_str(), nullptr), 2.5e-15L);
    EXPECT_EQ(chunk(last, "ORX deep re").rfind("-0.74364388703715887077806454349", 0), 0u) << last;

    for (const char *bad : {"--to 1 2", "--to x 0 1e-20", "--to 0 0 0", "--to 0 0 1e-20 --keyframes",
                            "--depth 100", "--to 0 0 1e-20 --depth 0",
                            "--to -0.74 0.13 0.5"}) {  // not below the picture
        run = orxtool(std::string("movie start.orx film2 --frames 3 --size 15 --no-video ") + bad);
        EXPECT_EQ(run.status, 2) << bad << run.err;
    }
    // Smaller squares that leave the picture's: numbers far off, just past
    // its right edge (start.orx spans 1e-12), and a deep PNG of elsewhere.
    ASSERT_EQ(orxtool("deep 0.3 0 1e-14 1000 far.png --size 15").status, 0);
    for (const char *bad : {"--to 5 5 1e-20", "--to -0.7436438870366587 0.1318259042053123 1e-14",
                            "--to far.png"}) {
        run = orxtool(std::string("movie start.orx film2 --frames 3 --size 15 --no-video ") + bad);
        EXPECT_EQ(run.status, 2) << bad << run.err;
        EXPECT_NE(run.err.find("does not lie inside the square before it"), std::string::npos) << bad << run.err;
    }
    // A span far too small is refused at once, and the message says so.
    run = orxtool("--timeout-- movie start.orx film2 --frames 3 --size 15 --no-video --to 0 0 1e-10000000");
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("--to RE IM SPAN: the span is too small"), std::string::npos) << run.err;
    // One at the edge but inside is taken.
    run = orxtool("movie start.orx film3 --frames 2 --size 15 --no-video "
                  "--to -0.7436438870366637 0.1318259042053123 1e-14");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists("film2/frame00001.png"));
}

// A chain of deep PNGs longer than the walk follows says so, not that it
// has no .orx picture: 300 PNGs, each naming the next as its parent.
TEST_F(DeepJourney, AChainPastTheCapSaysSo) {
    ASSERT_EQ(orxtool("deep 0 0 1e-20 100 root.png --size 2").status, 0);
    std::vector<std::pair<std::string, std::string>> root;
    read_png_text(
        "root.png",
        [](const char *keyword, const char *text, void *context) {
            static_cast<std::vector<std::pair<std::string, std::string>> *>(context)->emplace_back(keyword, text);
        },
        &root);
    const uint8_t rgb[12] = {};
    for (int k = 0; k < 300; ++k) {
        char name[16], parent[16];  // snprintf: GCC 12 at -O3 warns falsely on "d" + std::string
        std::snprintf(name, sizeof name, "d%d.png", k);
        std::snprintf(parent, sizeof parent, "d%d.png", k + 1);
        std::vector<std::pair<std::string, std::string>> chunks = root;
        for (auto &chunk : chunks)
            if (chunk.first == "ORX picture")
                chunk.second = name;
        if (k < 299) {
            chunks.emplace_back("ORX parent", parent);
            chunks.emplace_back("ORX origin", "x 0, y 0, size 1");
        }
        std::vector<PngTextEntry> text;
        for (const auto &chunk : chunks)
            text.push_back({chunk.first.c_str(), chunk.second.c_str()});
        ASSERT_TRUE(write_png_rgb(name, 2, 2, rgb, text.data(), static_cast<int>(text.size())));
    }
    ToolRun run = orxtool("movie d0.png film --frames 2 --size 2 --no-video");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("reaches no .orx picture within the 256 pictures followed; it goes on at d256.png"),
              std::string::npos)
        << run.err;
}

}  // namespace
