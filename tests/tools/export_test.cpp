// The ways pictures leave ORX through orxtool: the parameters inside the
// PNGs and the pictures made again from them, pictures from coordinates,
// renders of any size, colour map files, the trail and the movie.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "display/colour_map.h"
#include "display/palette.h"
#include "engine/iterate.h"
#include "platform/platform.h"
#include "state/geometry.h"
#include "state/state.h"
#include "store/extended_text.h"
#include "store/picture_file.h"
#include "store/picture_text.h"
#include "support/harness.h"
#include "support/png_image.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

std::string hex_of(long double v) {
    char text[EXTENDED_HEX_SIZE];
    extended_to_hex(v, text);
    return text;
}

std::vector<uint8_t> header_bytes(const std::string &file) {
    std::vector<uint8_t> bytes = read_file_bytes(file);
    bytes.resize(HEADER_BYTES);
    return bytes;
}

class ExportTest : public OrxTest {
  protected:
    // all.orx and two zooms below it: all -> a -> b.
    void make_chain() {
        ASSERT_EQ(orxtool("new").status, 0);
        ASSERT_EQ(orxtool("zoom all.orx 193 174 16 300 a").status, 0);
        ASSERT_EQ(orxtool("zoom a.orx 40 90 50 400 b").status, 0);
    }
};

TEST_F(ExportTest, PngParametersGiveBackTheHeaderToTheLastBit) {
    make_chain();
    ASSERT_EQ(orxtool("png all.orx all.png").status, 0);
    ToolRun info = orxtool("info all.png");
    ASSERT_EQ(info.status, 0) << info.err;
    for (const char *line : {"Software         ORX ", "ORX picture      all.orx", "ORX left         -2\n",
                             "ORX top          1.2490000000000001101\n",
                             "ORX top bytes    00b01c5a643bdf9fff3f", "ORX span         2.5\n",
                             "ORX step         0.00625\n", "ORX step bytes   cdccccccccccccccf73f",
                             "ORX depth        150", "ORX chain        all.orx\n", "ORX palette      1"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;

    // The overview made again from its PNG is the same file, byte for byte.
    ASSERT_EQ(orxtool("at --from all.png again").status, 0);
    EXPECT_EQ(read_file_bytes("again.orx"), read_file_bytes("all.orx"));

    // A child's region and depth come back exactly; the copy is a root.
    ASSERT_EQ(orxtool("png b.orx b.png --palette 2").status, 0);
    info = orxtool("info b.png");
    EXPECT_NE(info.out.find("ORX chain        b.orx < a.orx < all.orx\n"), std::string::npos) << info.out;
    ASSERT_EQ(orxtool("at --from b.png copy").status, 0);
    std::vector<uint8_t> child = header_bytes("b.orx"), copy = header_bytes("copy.orx");
    EXPECT_TRUE(std::equal(child.begin(), child.begin() + 42, copy.begin()));
    EXPECT_EQ(std::vector<uint8_t>(copy.begin() + 42, copy.begin() + 49), std::vector<uint8_t>(7, 0));

    // A render of another size says the same.
    ASSERT_EQ(orxtool("png b.orx big.png --size 50").status, 0);
    ASSERT_EQ(orxtool("at --from big.png copy2").status, 0);
    EXPECT_EQ(header_bytes("copy2.orx"), copy);
}

TEST_F(ExportTest, APngWithoutParametersIsReportedAsSuch) {
    std::vector<uint8_t> pixels(4, 0), palette(768, 0);
    ASSERT_TRUE(write_png_indexed("plain.png", 2, 2, pixels.data(), 2, palette.data()));
    ToolRun info = orxtool("info plain.png");
    EXPECT_EQ(info.status, 1);
    EXPECT_NE(info.out.find("without ORX picture parameters"), std::string::npos) << info.out;
    ToolRun at = orxtool("at --from plain.png x");
    EXPECT_EQ(at.status, 1);
    EXPECT_NE(at.err.find("without ORX picture parameters"), std::string::npos) << at.err;
    write_file_bytes("fake.png", {'n', 'o', 't'});
    EXPECT_EQ(orxtool("info fake.png").status, 1);
    EXPECT_FALSE(fs::exists("x.orx"));
}

TEST_F(ExportTest, AtMakesTheRootOfTheSquareAroundTheCentre) {
    struct Case {
        const char *arguments;
        const char *left, *top, *span;
        long double step;
    };
    // 0.1 is the extended value nearest to it (significand ...CCCD), not the
    // widened double (...D000); half of 0.2 is that same value, so left is 0.
    const Case cases[] = {
        {"-0.75 0 2.5 150 c", "000000000000008000c0", "00000000000000a0ff3f", "00000000000000a00040",
         2.5L / 400.0f},
        {"0.1 0 0.2 99 c --force", "00000000000000000000", "cdccccccccccccccfb3f", "cdccccccccccccccfc3f",
         0.2L / 400.0f},
    };
    for (const Case &c : cases) {
        ToolRun run = orxtool(std::string("at ") + c.arguments);
        ASSERT_EQ(run.status, 0) << c.arguments << ": " << run.err;
        ASSERT_EQ(read_picture_header("c.orx"), 0);
        EXPECT_EQ(hex_of(picture_header.left), c.left) << c.arguments;
        EXPECT_EQ(hex_of(picture_header.top), c.top) << c.arguments;
        EXPECT_EQ(hex_of(picture_header.span), c.span) << c.arguments;
        EXPECT_EQ(hex_of(picture_header.step), hex_of(c.step)) << c.arguments;
        EXPECT_EQ(picture_header.parent_name[0], 0);
        EXPECT_EQ(picture_header.origin_size, 0);
    }
    ASSERT_EQ(read_picture_header("c.orx"), 0);
    EXPECT_EQ(picture_header.depth, 99);
}

TEST_F(ExportTest, AtRefusesWhatTheExplorerCouldNotUse) {
    struct Refusal {
        const char *arguments;
        int status;
        const char *message;
    };
    const Refusal refusals[] = {
        {"0 0 3.9e-16 100 c", 1, "End stop! Enjoy your next journey."},  // step 9.75e-19
        {"0 0 1e-30 100 c", 1, "End stop!"},
        {"0 0 1e-10000000 100 c", 1, "End stop! Enjoy your next journey."},  // 0 in 80-bit
        {"0 0 1e-4940 100 c", 1, "End stop!"},  // a subnormal
        {"0 0 1 ' 100' c", 2, "the depth must be 1 ... 32000"},
        {"0 0 0 100 c", 2, "span"},
        {"0 0 -1 100 c", 2, "span"},
        {"0 0 4e21 5 c", 2, "at most 8"},
        {"0 0 8.001 5 c", 2, "at most 8"},
        {"0 0 1e5000 100 c", 2, "span"},
        {"0 0 nan 100 c", 2, "span"},
        {"0x 0 1 100 c", 2, "centre"},
        {"0 '' 1 100 c", 2, "centre"},
        {"0 0 1 0 c", 2, "depth"},
        {"0 0 1 32001 c", 2, "depth"},
        {"0 0 1 100 a/b", 2, "plain file name"},
        {"0 0 1 100 .c", 2, "plain file name"},
        {"0 0 1 100 sixteen_letters_", 2, "plain file name"},
        {"0 0 1 100", 2, "RE IM SPAN DEPTH NAME"},
    };
    for (const Refusal &r : refusals) {
        ToolRun run = orxtool(std::string("at ") + r.arguments);
        EXPECT_EQ(run.status, r.status) << r.arguments;
        EXPECT_NE(run.err.find(r.message), std::string::npos) << r.arguments << ": " << run.err;
    }
    EXPECT_FALSE(fs::exists("c.orx"));
    EXPECT_EQ(orxtool("at 0 0 4e-16 100 c").status, 0);  // step 1e-18: still zoomable
    EXPECT_EQ(orxtool("at 0 0 8 5 wide").status, 0);     // the widest span taken

    // A picture already there, in any case of its name, is replaced only
    // when asked for.
    const std::vector<uint8_t> before = read_file_bytes("c.orx");
    ToolRun again = orxtool("at -1 0 1 100 C");
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
    EXPECT_EQ(read_file_bytes("c.orx"), before);
    EXPECT_EQ(orxtool("at --force -1 0 1 100 c").status, 0);
    EXPECT_NE(read_file_bytes("c.orx"), before);
}

// A PNG's square passes the very checks of the typed form; a hex value that
// is malformed is refused (never stood in for by its decimal) and the
// message says which chunk and why. Every PNG is a 1 x 1 image with the
// chunks given, each case changing one of a good square's.
TEST_F(ExportTest, AtFromRefusesWhatTheTypedFormRefusesAndSaysWhy) {
    using Chunks = std::vector<std::pair<std::string, std::string>>;
    const long double span = 0.5L;
    const Chunks good = {{"Software", "ORX 1.0"},
                         {"ORX left bytes", hex_of(-1.0L)},
                         {"ORX top bytes", hex_of(0.25L)},
                         {"ORX span bytes", hex_of(span)},
                         {"ORX step bytes", hex_of(step_from_span(span))},
                         {"ORX depth", "300"}};
    // The good chunks with some replaced (an empty value: left out; a key
    // with a leading '+': one more chunk of that key).
    auto write_with = [&](const Chunks &changes) {
        Chunks chunks = good;
        for (const auto &[key, value] : changes) {
            if (key[0] == '+') {
                chunks.emplace_back(key.substr(1), value);
                continue;
            }
            std::erase_if(chunks, [&](const auto &chunk) { return chunk.first == key; });
            if (!value.empty())
                chunks.emplace_back(key, value);
        }
        std::vector<PngTextEntry> text;
        for (const auto &chunk : chunks)
            text.push_back({chunk.first.c_str(), chunk.second.c_str()});
        const uint8_t rgb[3] = {0, 0, 0};
        return write_png_rgb("case.png", 1, 1, rgb, text.data(), static_cast<int>(text.size()));
    };
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double tiny = 1e-17L;
    struct Case {
        Chunks changes;
        const char *message;
    };
    const Case cases[] = {
        {{{"ORX left bytes", hex_of(nan)}}, "left and top are not two finite numbers"},
        {{{"ORX top bytes", hex_of(-inf)}}, "left and top are not two finite numbers"},
        {{{"ORX span bytes", hex_of(inf)}}, "span is not above 0 and at most 8"},
        {{{"ORX span bytes", hex_of(-span)}}, "span is not above 0 and at most 8"},
        {{{"ORX span bytes", hex_of(9.0L)}}, "span is not above 0 and at most 8"},
        {{{"ORX step bytes", hex_of(0.0L)}}, "step is not its span / 400"},
        {{{"ORX step bytes", hex_of(1e-19L)}}, "step is not its span / 400"},
        {{{"ORX span bytes", hex_of(tiny)}, {"ORX step bytes", hex_of(step_from_span(tiny))}}, "End stop!"},
        {{{"ORX span bytes", "0000000000000000ff3f"}}, "ORX span bytes: not 20 hex digits of an 80-bit value"},
        {{{"ORX span bytes", "000000000000000080fe3f"}, {"ORX span", "0.5"}}, "ORX span bytes: not 20 hex"},
        {{{"ORX left bytes", ""}, {"ORX left", "1e5000"}}, "ORX left: not a decimal number"},
        {{{"ORX left bytes", ""}}, "a PNG without ORX picture parameters"},
        {{{"ORX depth", " 300"}}, "ORX depth: not a depth 1 ... 32000"},
        {{{"ORX depth", "32001"}}, "ORX depth: not a depth 1 ... 32000"},
    };
    // What the reading itself refuses, for every command that reads the
    // chunks: two forms of a value that disagree, a malformed decimal beside
    // its good bytes, a chunk given twice (whichever copy a reader took, it
    // would not be the other's), a damaged check sum.
    const Case unreadable[] = {
        {{{"ORX span", "0.25"}}, "ORX span: not the value its bytes hold"},
        {{{"ORX left", "-1"}, {"ORX top", "0.2500000000000000001"}}, "ORX top: not the value its bytes hold"},
        {{{"ORX step", "0.00125x"}}, "ORX step: not a decimal number"},
        {{{"+ORX span bytes", hex_of(0.25L)}}, "a PNG with more than one ORX span bytes chunk"},
        {{{"+ORX depth", "300"}}, "a PNG with more than one ORX depth chunk"},
        {{{"+Software", "ORX 1.0"}}, "a PNG with more than one Software chunk"},
        {{{"ORX depth", "300"}}, "CRC error"},  // its check sum spoilt below
    };
    for (const Case &c : unreadable) {
        const std::string what = c.changes[0].first + " " + c.changes[0].second;
        ASSERT_TRUE(write_with(c.changes)) << what;
        if (std::string(c.message) == "CRC error") {
            std::vector<uint8_t> bytes = read_file_bytes("case.png");
            const std::string depth("ORX depth\0" "300", 13);
            auto at = std::search(bytes.begin(), bytes.end(), depth.begin(), depth.end());
            ASSERT_NE(at, bytes.end());
            at[10] = '4';  // 400: a depth that would be taken, but for the sum
            write_file_bytes("case.png", bytes);
        }
        for (const char *command : {"at --from case.png kid", "info case.png"}) {
            ToolRun run = orxtool(command);
            EXPECT_EQ(run.status, 1) << what << ": " << command;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << what << ": " << command << ": " << run.err;
            EXPECT_EQ(run.out.find("ORX depth"), std::string::npos) << what << ": " << run.out;
        }
        EXPECT_FALSE(fs::exists("kid.orx")) << what;
    }
    for (const Case &c : cases) {
        const std::string what = c.changes[0].first + " " + c.changes[0].second;
        ASSERT_TRUE(write_with(c.changes)) << what;
        ToolRun run = orxtool("at --from case.png kid");
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << what << ": " << run.err;
        EXPECT_FALSE(fs::exists("kid.orx")) << what;
    }
    // The good square makes the picture the typed form makes.
    ASSERT_TRUE(write_with({}));
    ToolRun run = orxtool("at --from case.png kid");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(orxtool("at -0.75 0 0.5 300 twin").status, 0);
    EXPECT_EQ(read_file_bytes("kid.orx"), read_file_bytes("twin.orx"));
}

// What a chunk says is shown, never obeyed: control characters come out
// escaped, UTF-8 text as it stands.
TEST_F(ExportTest, InfoShowsChunkTextWithItsControlCharactersEscaped) {
    ASSERT_EQ(orxtool("new").status, 0);
    ASSERT_EQ(orxtool("png all.orx all.png").status, 0);
    PictureParameters p;
    ASSERT_TRUE(read_picture_text("all.png", p));
    std::string left = hex_of(p.header.left), top = hex_of(p.header.top), span = hex_of(p.header.span),
                step = hex_of(p.header.step);
    const std::vector<PngTextEntry> text = {
        {"Software", "ORX 1.0"},         {"ORX left bytes", left.c_str()}, {"ORX top bytes", top.c_str()},
        {"ORX span bytes", span.c_str()}, {"ORX step bytes", step.c_str()}, {"ORX depth", "150"},
        {"ORX picture", "\x1b]0;owned\x07\x1b[2J"},
        {"ORX chain", "all.orx\nORX forged       yes\r\t\\"},
        {"ORX palette", "Gr\xc3\xbc" "n \xc2\x9b" "2J \xff\x7f"},
    };
    const uint8_t rgb[3] = {0, 0, 0};
    ASSERT_TRUE(write_png_rgb("evil.png", 1, 1, rgb, text.data(), static_cast<int>(text.size())));
    ToolRun run = orxtool("info evil.png");
    ASSERT_EQ(run.status, 0) << run.err;
    for (char control = 0; control < 0x20; ++control)
        EXPECT_TRUE(control == '\n' || run.out.find(control) == std::string::npos) << int{control} << ": " << run.out;
    EXPECT_EQ(run.out.find("\nORX forged"), std::string::npos) << run.out;
    for (const char *line : {"ORX picture      \\x1b]0;owned\\x07\\x1b[2J\n",
                             "ORX chain        all.orx\\nORX forged       yes\\r\\t\\\\\n",
                             "ORX palette      Gr\xc3\xbc" "n \\xc2\\x9b2J \\xff\\x7f\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " in " << run.out;
}

// The colour a render must give pixel (i, j): the engine's count of the
// point, through the palette.
const uint8_t *expected_colour(const PictureHeader &h, int size, int i, int j, const uint8_t *map) {
    long double s = h.span / (size - 1);
    picture_header.depth = h.depth;
    int colour = colour_of(escape_count(static_cast<long double>(i) * s + h.left,
                                        h.top - static_cast<long double>(j) * s, h.depth));
    return map + 3 * colour;
}

TEST_F(ExportTest, AnySizeRenderIteratesEveryPointOfTheSquare) {
    make_chain();
    ASSERT_EQ(orxtool("png a.orx small.png --size 37 --palette 5").status, 0);
    RgbImage image = read_png_rgb("small.png");
    ASSERT_EQ(image.width, 37);
    ASSERT_EQ(read_picture_header("a.orx"), 0);
    const PictureHeader h = picture_header;
    build_palettes();
    uint8_t map[COLOUR_MAP_BYTES];
    builtin_colour_map(5, map);
    for (int j = 0; j < 37; ++j)
        for (int i = 0; i < 37; ++i)
            ASSERT_EQ(std::memcmp(image.at(i, j), expected_colour(h, 37, i, j, map), 3), 0) << i << "," << j;

    // At 401 points the render is the stored picture, the same way up; only
    // points the scanners stepped to may differ in their last bits.
    ASSERT_EQ(orxtool("png a.orx stored.png").status, 0);
    ASSERT_EQ(orxtool("png a.orx fresh.png --size 401").status, 0);
    RgbImage stored = read_png_rgb("stored.png"), fresh = read_png_rgb("fresh.png");
    ASSERT_EQ(fresh.width, 401);
    long same = 0;
    for (size_t p = 0; p < stored.rgb.size(); p += 3)
        same += std::memcmp(&stored.rgb[p], &fresh.rgb[p], 3) == 0;
    EXPECT_GT(same, 401L * 401 * 999 / 1000);

    // Anti-aliasing averages; a square wholly inside the set stays black.
    ASSERT_EQ(orxtool("at -0.1 0 0.01 50 inside").status, 0);
    ASSERT_EQ(orxtool("png inside.orx aa.png --size 9 --aa 3").status, 0);
    RgbImage aa = read_png_rgb("aa.png");
    ASSERT_EQ(aa.width, 9);
    EXPECT_EQ(aa.rgb, std::vector<uint8_t>(9 * 9 * 3, 0));
    EXPECT_EQ(orxtool("png a.orx x.png --size 1").status, 2);
    EXPECT_EQ(orxtool("png a.orx x.png --aa 9").status, 2);
}

TEST_F(ExportTest, ColourMapFilesGoRoundAndBadOnesAreRefusedWithTheirLine) {
    make_chain();
    ASSERT_EQ(orxtool("palette 3 three.map").status, 0);
    ASSERT_EQ(orxtool("png a.orx builtin.png --palette 3").status, 0);
    ASSERT_EQ(orxtool("png a.orx file.png --palette three.map").status, 0);
    EXPECT_EQ(read_png_rgb("file.png").rgb, read_png_rgb("builtin.png").rgb);
    EXPECT_NE(orxtool("info file.png").out.find("ORX palette      three.map"), std::string::npos);

    // The same colours as a GIMP palette with a comment and names.
    std::string gimp = "GIMP Palette\nName: three\nColumns: 16\n# from orxtool\n";
    std::string map = text_of("three.map");
    for (size_t at = 0, end; (end = map.find('\n', at)) != std::string::npos; at = end + 1)
        gimp += map.substr(at, end - at) + "\tcolour\n";
    write_file_bytes("three.gpl", std::vector<uint8_t>(gimp.begin(), gimp.end()));
    ASSERT_EQ(orxtool("png a.orx gimp.png --palette three.gpl").status, 0);
    EXPECT_EQ(read_png_rgb("gimp.png").rgb, read_png_rgb("builtin.png").rgb);

    std::string bad = map;
    bad.replace(bad.find('\n', 0) + 1, 0, "12 300 4\n");  // a new line 2
    write_file_bytes("bad.map", std::vector<uint8_t>(bad.begin(), bad.end()));
    ToolRun run = orxtool("png a.orx x.png --palette bad.map");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("bad.map: line 2:"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists("x.png"));
    EXPECT_EQ(orxtool("palette 7 x.map").status, 2);
    EXPECT_EQ(orxtool("palette 1 x.orx").status, 2);
}

TEST(ColourMapText, RefusalsNameTheLine) {
    std::string good;
    for (int i = 0; i < 256; ++i)
        good += std::to_string(i) + " 0 255  comment\n";
    uint8_t map[COLOUR_MAP_BYTES];
    std::string error;
    ASSERT_TRUE(parse_colour_map(good, map, error)) << error;
    EXPECT_EQ(map[3 * 200], 200);
    EXPECT_EQ(map[3 * 200 + 2], 255);
    struct Case {
        std::string text;
        const char *error;
    };
    std::string first_line = good.substr(0, good.find('\n') + 1);
    const Case cases[] = {
        {good.substr(first_line.size()), "only 255 colours"},
        {good + "1 2 3\n", "line 257: more than 256"},
        {"1 2\n" + good, "line 1: not a colour"},
        {"1 2 3x\n" + good, "line 1: not a colour"},
        {first_line + "-1 2 3\n" + good, "line 2: not a colour"},
        {first_line + "1 2 256\n" + good, "line 2: not a colour"},
        {"GIMP Palette\nName: x\n1 2 three\n", "line 3: not a colour"},
        {first_line + "1 2 00000000000000000256\n" + good, "line 2: not a colour"},
        {first_line + "2550 0 0\n" + good, "line 2: not a colour"},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(parse_colour_map(c.text, map, error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Each number is read whole, leading zeros and all; a # line is a
    // comment wherever it stands, also after the 256th colour.
    struct Reading {
        std::string text;
        uint8_t first[3];
    };
    const Reading readings[] = {
        {"0000255 00255 000000000000000000012\n" + good.substr(first_line.size()), {255, 255, 12}},
        {"# a map\n" + good + "  # the end\n", {0, 0, 255}},
    };
    for (const Reading &r : readings) {
        ASSERT_TRUE(parse_colour_map(r.text, map, error)) << error;
        EXPECT_EQ(std::vector<uint8_t>(map, map + 3), std::vector<uint8_t>(r.first, r.first + 3)) << r.text.substr(0, 30);
    }
}

enum { GAP = 16, PANEL_WIDTH = 417, PANEL_HEIGHT = 441 };

TEST_F(ExportTest, TrailDrawsEachChildsSquareOnItsParent) {
    make_chain();
    ToolRun run = orxtool("trail b.orx trail.png --palette 2");
    ASSERT_EQ(run.status, 0) << run.err;
    RgbImage trail = read_png_rgb("trail.png");
    ASSERT_EQ(trail.width, GAP + 3 * PANEL_WIDTH);
    ASSERT_EQ(trail.height, GAP + PANEL_HEIGHT);
    build_palettes();
    const uint8_t square[3] = {widen_colour(50), widen_colour(43), widen_colour(0)};  // colour_text
    struct ChildSquare {
        int panel, x0, y0, size;
    };
    for (const ChildSquare &s : {ChildSquare{0, 193, 174, 16}, ChildSquare{1, 40, 90, 50}}) {
        int left = GAP + s.panel * PANEL_WIDTH, top = GAP;
        for (int t = 0; t <= s.size; ++t) {
            EXPECT_EQ(std::memcmp(trail.at(left + s.x0 + t, top + s.y0), square, 3), 0) << s.panel << " " << t;
            EXPECT_EQ(std::memcmp(trail.at(left + s.x0 + t, top + s.y0 + s.size), square, 3), 0);
            EXPECT_EQ(std::memcmp(trail.at(left + s.x0, top + s.y0 + t), square, 3), 0);
            EXPECT_EQ(std::memcmp(trail.at(left + s.x0 + s.size, top + s.y0 + t), square, 3), 0);
        }
        // Inside the square the picture shows through.
        EXPECT_NE(std::memcmp(trail.at(left + s.x0 + s.size / 2, top + s.y0 + s.size / 2), square, 3), 0);
    }
    // The last panel is b itself, untouched, pixel for pixel as its PNG.
    ASSERT_EQ(orxtool("png b.orx b.png --palette 2").status, 0);
    RgbImage b = read_png_rgb("b.png");
    for (int y = 0; y < 401; ++y)
        ASSERT_EQ(std::memcmp(trail.at(GAP + 2 * PANEL_WIDTH, GAP + y), b.at(0, y), 3 * 401), 0) << y;

    // The fourth picture starts the second row under the third, so that each
    // picture stands beside or below its parent.
    ASSERT_EQ(orxtool("zoom b.orx 100 100 100 500 c").status, 0);
    ASSERT_EQ(orxtool("trail c.orx four.png --palette 2").status, 0);
    ASSERT_EQ(orxtool("png c.orx c.png --palette 2").status, 0);
    RgbImage four = read_png_rgb("four.png"), c = read_png_rgb("c.png");
    ASSERT_EQ(four.height, GAP + 2 * PANEL_HEIGHT);
    for (int y = 0; y < 401; ++y)
        ASSERT_EQ(std::memcmp(four.at(GAP + 2 * PANEL_WIDTH, GAP + PANEL_HEIGHT + y), c.at(0, y), 3 * 401), 0) << y;

    // A missing parent: a note takes the first panel and the trail goes on.
    fs::remove("all.orx");
    run = orxtool("trail b.orx cut.png");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("all.orx is missing"), std::string::npos) << run.err;
    RgbImage cut = read_png_rgb("cut.png");
    EXPECT_EQ(cut.width, GAP + 3 * PANEL_WIDTH);  // note, a, b
    // A parent that is there but cannot be read is said to be so.
    ASSERT_EQ(mkfifo("all.orx", 0644), 0);
    run = orxtool("--timeout-- trail b.orx cut.png");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("the parent all.orx cannot be read"), std::string::npos) << run.err;
    // A parent's name from a file is shown, never obeyed by the terminal.
    std::vector<uint8_t> evil = read_file_bytes("b.orx");
    const char name[NAME_SIZE] = "\x1b[2J.orx";
    std::copy(name, name + NAME_SIZE, evil.begin() + HEADER_PARENT_NAME);
    write_file_bytes("evil.orx", evil);
    run = orxtool("trail evil.orx evil.png");
    EXPECT_NE(run.err.find("the parent \\x1b[2J.orx is missing"), std::string::npos) << run.err;
    ToolRun info = orxtool("info evil.orx");
    EXPECT_NE(info.out.find("parent       \\x1b[2J.orx\n"), std::string::npos) << info.out;
    for (const std::string &text : {run.err, info.out})
        EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

struct MovieFixture : ExportTest {
    void SetUp() override {
        ExportTest::SetUp();
        make_chain();
    }
};

TEST_F(MovieFixture, FramesRunFromTheOverviewsSquareToThePictures) {
    ToolRun run = orxtool("movie b.orx film --frames 6 --size 31 --no-video");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> frames;
    for (const fs::directory_entry &e : fs::directory_iterator("film"))
        frames.push_back(e.path().filename().string());
    std::sort(frames.begin(), frames.end());
    ASSERT_EQ(frames, (std::vector<std::string>{"frame00001.png", "frame00002.png", "frame00003.png",
                                                "frame00004.png", "frame00005.png", "frame00006.png"}));
    EXPECT_NE(run.out.find("to make the film"), std::string::npos) << run.out;
    ASSERT_EQ(orxtool("png all.orx first.png --size 31").status, 0);
    ASSERT_EQ(orxtool("png b.orx last.png --size 31").status, 0);
    EXPECT_EQ(read_png_rgb("film/frame00001.png").rgb, read_png_rgb("first.png").rgb);
    EXPECT_EQ(read_png_rgb("film/frame00006.png").rgb, read_png_rgb("last.png").rgb);

    // Each frame carries its square: the first is the overview's exactly,
    // and the spans shrink by one even ratio.
    ASSERT_EQ(orxtool("at --from film/frame00001.png first").status, 0);
    EXPECT_EQ(read_file_bytes("first.orx"), read_file_bytes("all.orx"));
    std::vector<long double> spans;
    for (int f = 1; f <= 6; ++f) {
        PictureParameters p;
        ASSERT_TRUE(read_picture_text(("film/frame0000" + std::to_string(f) + ".png").c_str(), p));
        spans.push_back(p.header.span);
    }
    for (int f = 1; f + 1 < 6; ++f)
        EXPECT_NEAR(static_cast<double>(spans[f] / spans[f - 1]), static_cast<double>(spans[f + 1] / spans[f]), 1e-9);

    // Frames already there are not made again without being asked.
    run = orxtool("movie b.orx film --frames 6 --size 31 --no-video");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("--resume"), std::string::npos) << run.err;
}

TEST_F(MovieFixture, ResumeKeepsFinishedFramesAndMakesTheRest) {
    ASSERT_EQ(orxtool("movie b.orx film --frames 4 --size 21 --no-video").status, 0);
    fs::remove("film/frame00003.png");
    std::vector<uint8_t> second = read_file_bytes("film/frame00002.png");
    auto stamp = fs::last_write_time("film/frame00002.png");
    // A frame made for another size is made again.
    ASSERT_EQ(orxtool("png b.orx film/frame00004.png --size 20").status, 0);
    ToolRun run = orxtool("movie b.orx film --frames 4 --size 21 --resume --no-video");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("(2 kept from before, 1 made again"), std::string::npos) << run.out;
    EXPECT_EQ(fs::last_write_time("film/frame00002.png"), stamp);
    EXPECT_EQ(read_png_rgb("film/frame00003.png").width, 21);
    EXPECT_EQ(read_png_rgb("film/frame00004.png").width, 21);
}

// Ctrl+C in the middle of a frame leaves no frame that is not whole.
TEST_F(MovieFixture, AnInterruptedRunLeavesOnlyWholeFrames) {
    int status = orxtool_signalled_when(
        {"movie", "b.orx", "film", "--frames", "40", "--size", "300", "--no-video"},
        "film/frame00002.png", SIGINT);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    int whole = 0;
    for (const fs::directory_entry &e : fs::directory_iterator("film")) {
        EXPECT_EQ(e.path().filename().string().rfind("frame", 0), 0u) << e.path();
        EXPECT_EQ(read_png_rgb(e.path().string()).width, 300) << e.path();
        ++whole;
    }
    EXPECT_GE(whole, 2);
    EXPECT_LT(whole, 40);
}

TEST_F(MovieFixture, WithoutFfmpegTheToolSaysHowToMakeTheFilm) {
    std::string command = "PATH=/nonexistent " + std::string(ORX_BINARY_DIR) +
                          "/orxtool movie b.orx film --frames 2 --size 9 > tool.out 2> tool.err";
    ASSERT_EQ(std::system(command.c_str()), 0) << text_of("tool.err");
    EXPECT_NE(text_of("tool.out").find("ffmpeg is not installed; to make the film:"), std::string::npos)
        << text_of("tool.out");
    EXPECT_FALSE(fs::exists("film.mp4"));
}

void write_text(const std::string &path, const std::string &text) {
    write_file_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// orxtool with a stand-in ffmpeg (bin/ffmpeg) first on the PATH; its status.
int orxtool_with_bin(const std::string &arguments) {
    std::string command = "PATH=\"$PWD/bin:$PATH\" " + std::string(ORX_BINARY_DIR) + "/orxtool " + arguments +
                          " > tool.out 2> tool.err";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A maker of the film that was killed left its temporary file beside the
// film; the next one removes it under the film's lock, and one that comes
// while another holds that lock is refused and touches nothing.
TEST_F(MovieFixture, TheFilmsLockClearsWhatAKilledMakerLeft) {
    fs::create_directory("bin");
    write_text("bin/ffmpeg", "#!/bin/sh\nfor a; do last=$a; done\nprintf film > \"$last\"\n");
    ASSERT_EQ(chmod("bin/ffmpeg", 0755), 0);
    ASSERT_EQ(orxtool("movie b.orx film --frames 2 --size 9 --no-video").status, 0);
    write_text(".film.mp4.Ab12Cd", "half a film");
    write_text(".other.mp4.Ab12Cd", "another film's");

    int held = open("film/.film.lock", O_RDWR | O_CREAT, 0666);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_EQ(orxtool_with_bin("movie b.orx film --frames 2 --size 9 --resume"), 1) << text_of("tool.err");
    EXPECT_NE(text_of("tool.err").find("another process is making "), std::string::npos)
        << text_of("tool.err");
    EXPECT_TRUE(fs::exists(".film.mp4.Ab12Cd"));
    EXPECT_FALSE(fs::exists("film.mp4"));
    close(held);

    ASSERT_EQ(orxtool_with_bin("movie b.orx film --frames 2 --size 9 --resume"), 0) << text_of("tool.err");
    EXPECT_EQ(text_of("film.mp4"), "film");
    EXPECT_FALSE(fs::exists(".film.mp4.Ab12Cd"));
    EXPECT_TRUE(fs::exists(".other.mp4.Ab12Cd"));
    EXPECT_FALSE(fs::exists("film/.film.lock"));
}

// Only where ffmpeg is installed; H.264 wants even sides, which an odd size
// does not have.
TEST_F(MovieFixture, WithFfmpegEvenAnOddSizeMakesAFilm) {
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    ToolRun run = orxtool("movie b.orx film --frames 3 --size 9");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("film.mp4"), std::string::npos) << run.out;
    EXPECT_GT(fs::file_size("film.mp4"), 0u);
}

}  // namespace
