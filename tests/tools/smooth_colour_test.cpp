// Smooth colouring through orxtool: every pixel in the colour of its point's
// continuous escape value, the PNG saying how it was coloured, and the
// options refused where they make no sense.
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "display/colour_map.h"
#include "display/palette.h"
#include "display/smooth_colour.h"
#include "engine/smooth.h"
#include "state/state.h"
#include "store/picture_file.h"
#include "store/picture_text.h"
#include "support/harness.h"
#include "support/png_image.h"
#include "support/tool_run.h"

namespace {

using SmoothColourTool = OrxTest;

TEST_F(SmoothColourTool, PngColoursEveryPixelByItsContinuousValue) {
    ASSERT_EQ(orxtool("at -0.7435 0.1314 0.003 800 spiral").status, 0);
    ToolRun run = orxtool("png spiral.orx s.png --size 37 --palette 5 --smooth --density 3 --offset 7");
    ASSERT_EQ(run.status, 0) << run.err;
    RgbImage image = read_png_rgb("s.png");
    ASSERT_EQ(image.width, 37);
    ASSERT_EQ(read_picture_header("spiral.orx"), 0);
    const PictureHeader h = picture_header;
    build_palettes();
    uint8_t map[COLOUR_MAP_BYTES];
    builtin_colour_map(5, map);
    const SmoothColouring colouring{3, 7};
    long double s = h.span / 36;
    for (int j = 0; j < 37; ++j)
        for (int i = 0; i < 37; ++i) {
            SmoothEscape e = smooth_escape(static_cast<long double>(i) * s + h.left,
                                           h.top - static_cast<long double>(j) * s, h.depth);
            uint8_t expected[3];
            smooth_colour(e.value, colouring, map, expected);
            ASSERT_EQ(std::memcmp(image.at(i, j), expected, 3), 0) << i << "," << j;
        }
    PictureParameters p;
    ASSERT_TRUE(read_picture_text("s.png", p));
    EXPECT_STREQ(p.colouring, "smooth, density 3, offset 7");
    EXPECT_TRUE(p.have_region);

    // Without --size the square is computed afresh at the picture's 401
    // points; a render by counts says nothing of colouring.
    ASSERT_EQ(orxtool("png spiral.orx plain.png --smooth --offset -2.5").status, 0);
    EXPECT_EQ(read_png_rgb("plain.png").width, 401);
    ASSERT_TRUE(read_picture_text("plain.png", p));
    EXPECT_STREQ(p.colouring, "smooth, density 1, offset -2.5");
    ASSERT_EQ(orxtool("png spiral.orx counts.png --size 37").status, 0);
    ASSERT_TRUE(read_picture_text("counts.png", p));
    EXPECT_STREQ(p.colouring, "");
    EXPECT_NE(orxtool("info s.png").out.find("ORX colouring    smooth, density 3, offset 7"),
              std::string::npos);
}

TEST_F(SmoothColourTool, BadOrStrayColouringOptionsAreRefused) {
    ASSERT_EQ(orxtool("at -0.7435 0.1314 0.003 100 spiral").status, 0);
    for (const char *options : {"--density 2", "--offset 1", "--smooth --density 0", "--smooth --density -1",
                                "--smooth --density abc", "--smooth --density 2x", "--smooth --offset nan",
                                "--smooth --offset inf", "--smooth --density 1e7", "--smooth --offset",
                                "--smooth --density ' 2'", "--smooth --offset ' 1'", "--density auto",
                                "--smooth --density Auto"}) {
        ToolRun run = orxtool(std::string("png spiral.orx x.png ") + options);
        EXPECT_EQ(run.status, 2) << options;
        EXPECT_NE(run.err.find("usage: orxtool png"), std::string::npos) << options;
    }
    EXPECT_EQ(folder_entries(), std::vector<std::string>{"spiral.orx"});
}

// The density a chunk names: "smooth, density D (auto), offset O".
std::string chunk_density(const char *png) {
    PictureParameters p;
    if (!read_picture_text(png, p))
        return "";
    std::string text = p.colouring;
    const std::string from = "smooth, density ", to = " (auto), offset 0";
    if (text.rfind(from, 0) != 0 || text.size() < from.size() + to.size() ||
        text.compare(text.size() - to.size(), to.size(), to) != 0)
        return "";
    return text.substr(from.size(), text.size() - from.size() - to.size());
}

// The continuous values of the size x size grid of the picture's square.
std::vector<double> grid_values(const PictureHeader &h, int size) {
    std::vector<double> values;
    const long double s = h.span / (size - 1);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
            values.push_back(smooth_escape(static_cast<long double>(i) * s + h.left,
                                           h.top - static_cast<long double>(j) * s, h.depth)
                                 .value);
    return values;
}

// --density auto takes the density of the square's 401 x 401 points for a
// render at any size (and deep its own points); the PNG names it, and it
// colours as that density given by hand does.
TEST_F(SmoothColourTool, AutoDensityIsThePicturesOwnAndThePngNamesIt) {
    ASSERT_EQ(orxtool("at -0.7435 0.1314 0.003 800 spiral").status, 0);
    ASSERT_EQ(read_picture_header("spiral.orx"), 0);
    const PictureHeader h = picture_header;
    ToolRun run = orxtool("png spiral.orx a.png --size 37 --smooth --density auto --offset 0");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<double> own = grid_values(h, 401);
    const double expected = auto_density(own.data(), own.size());
    const std::string density = chunk_density("a.png");
    ASSERT_FALSE(density.empty());
    EXPECT_EQ(std::strtod(density.c_str(), nullptr), expected);
    EXPECT_GT(expected, 1.5);  // tens of counts across this picture: not the default
    ASSERT_EQ(orxtool(("png spiral.orx b.png --size 37 --smooth --density " + density).c_str()).status, 0);
    EXPECT_EQ(read_png_rgb("a.png").rgb, read_png_rgb("b.png").rgb);
    ASSERT_EQ(orxtool("png spiral.orx c.png --smooth --density 3 --density auto").status, 0);
    EXPECT_EQ(chunk_density("c.png"), density);

    run = orxtool("deep -0.7435 0.1314 0.003 800 d.png --size 41 --smooth --density auto");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<double> deep_own = grid_values(h, 41);  // deep's 41 points span the same square
    const std::string deep_density = chunk_density("d.png");
    ASSERT_FALSE(deep_density.empty());
    EXPECT_EQ(std::strtod(deep_density.c_str(), nullptr), auto_density(deep_own.data(), deep_own.size()));
    ASSERT_EQ(orxtool(("deep -0.7435 0.1314 0.003 800 e.png --size 41 --smooth --density " + deep_density)
                          .c_str())
                  .status,
              0);
    EXPECT_EQ(read_png_rgb("d.png").rgb, read_png_rgb("e.png").rgb);
    // A film takes a density for each frame (tests/tools/parts_run_test.cpp).
    EXPECT_EQ(orxtool("movie spiral.orx film --frames 3 --size 21 --smooth --density auto --no-video").status, 0);
}

// A deep picture of more samples than a band (1025 x 1025 pixels of 2 x 2)
// takes its density from the 401 x 401 points of its square, computed
// before any band is coloured, and colours every band with it.
TEST_F(SmoothColourTool, DeepAutoDensityOfALargeGridComesFromItsProbe) {
    const std::string square = "deep -0.7435 0.1314 0.003 800 ";
    ASSERT_EQ(orxtool((square + "probe.png --smooth --density auto").c_str()).status, 0);
    ToolRun run = orxtool((square + "large.png --size 1025 --aa 2 --smooth --density auto").c_str());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string density = chunk_density("large.png");
    ASSERT_FALSE(density.empty());
    EXPECT_EQ(density, chunk_density("probe.png"));
    EXPECT_GT(std::strtod(density.c_str(), nullptr), 1.5);
    run = orxtool((square + "given.png --size 1025 --aa 2 --smooth --density " + density).c_str());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_png_rgb("large.png").rgb, read_png_rgb("given.png").rgb);
}

// The first and last frames are the smooth renders of the ends; --resume
// keeps a smooth frame only for a smooth run of the same density and offset.
TEST_F(SmoothColourTool, MovieFramesAreSmoothAndResumeTellsTheColouringApart) {
    ASSERT_EQ(orxtool("new").status, 0);
    ASSERT_EQ(orxtool("zoom all.orx 193 174 16 300 a").status, 0);
    ToolRun run = orxtool("movie a.orx film --frames 3 --size 21 --no-video --smooth --density 2");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(orxtool("png all.orx first.png --size 21 --smooth --density 2").status, 0);
    ASSERT_EQ(orxtool("png a.orx last.png --size 21 --smooth --density 2").status, 0);
    EXPECT_EQ(read_png_rgb("film/frame00001.png").rgb, read_png_rgb("first.png").rgb);
    EXPECT_EQ(read_png_rgb("film/frame00003.png").rgb, read_png_rgb("last.png").rgb);
    PictureParameters p;
    ASSERT_TRUE(read_picture_text("film/frame00002.png", p));
    EXPECT_STREQ(p.colouring, "smooth, density 2, offset 0");

    run = orxtool("movie a.orx film --frames 3 --size 21 --no-video --smooth --density 2 --resume");
    EXPECT_NE(run.out.find("(3 kept from before, 0 made again"), std::string::npos) << run.out;
    for (const char *other : {"--smooth", ""}) {
        run = orxtool(std::string("movie a.orx film --frames 3 --size 21 --no-video --resume ") + other);
        EXPECT_NE(run.out.find("(0 kept from before, 3 made again"), std::string::npos) << other << run.out;
    }
    ASSERT_TRUE(read_picture_text("film/frame00002.png", p));
    EXPECT_STREQ(p.colouring, "");
    EXPECT_EQ(orxtool("movie a.orx film2 --frames 3 --size 21 --density 2").status, 2);
}

// Where 80-bit arithmetic still suffices deep iterates as png does, and
// the smooth colours are the same; below the end stop the inside stays
// colour 0 and the PNG says its colouring, which deep --from reads past.
TEST_F(SmoothColourTool, DeepPicturesAreSmoothAsPngRendersAre) {
    ASSERT_EQ(orxtool("at -0.7435 0.1314 0.003 800 spiral").status, 0);
    ASSERT_EQ(orxtool("png spiral.orx p.png --size 41 --smooth --density 3").status, 0);
    ToolRun run = orxtool("deep -0.7435 0.1314 0.003 800 d.png --size 41 --smooth --density 3");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_png_rgb("d.png").rgb, read_png_rgb("p.png").rgb);

    run = orxtool("deep -0.74364388703715887077806454357 0.1318259042053122928210973551 2.5e-15 20000 "
                  "deep.png --size 31 --smooth --counts deep.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    RgbImage image = read_png_rgb("deep.png");
    ASSERT_EQ(image.width, 31);
    std::vector<long> counts;
    std::istringstream text(text_of("deep.txt"));
    for (long v; text >> v;)
        counts.push_back(v);
    ASSERT_EQ(counts.size(), 31u * 31u);
    // Palette 1 has black only at entry 0, the inside.
    build_palettes();
    uint8_t map[COLOUR_MAP_BYTES];
    builtin_colour_map(1, map);
    long inside = 0, escaped_black = 0;
    for (int j = 0; j < 31; ++j)
        for (int i = 0; i < 31; ++i) {
            bool black = std::memcmp(image.at(i, j), map, 3) == 0;
            if (counts[static_cast<size_t>(j) * 31 + i] == 20001) {
                ++inside;
                EXPECT_TRUE(black) << i << "," << j;
            } else {
                escaped_black += black;
            }
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(escaped_black, 0);
    EXPECT_NE(orxtool("info deep.png").out.find("smooth, density 1, offset 0"), std::string::npos);
    run = orxtool("deep --from deep.png 10 10 10 20000 child.png --size 9");
    EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
