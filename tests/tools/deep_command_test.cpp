// orxtool deep from the command line: what it refuses (status 2, no file
// left), the counts file, the chunks and their round trips, the square of an
// end-stop picture to the last bit, agreement with a picture's stored
// points, and Ctrl+C in the middle of the work.
#include <mpfr.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "deep/decimal.h"
#include "deep/deep_text.h"
#include "deep/mpfr_value.h"
#include "platform/platform.h"
#include "store/picture_file.h"
#include "support/harness.h"
#include "support/png_image.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

class DeepCommand : public OrxTest {};

std::vector<std::string> files_here(void) {
    std::vector<std::string> names;
    for (const fs::directory_entry &e : fs::directory_iterator("."))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::vector<long>> read_counts(const std::string &path) {
    std::vector<std::vector<long>> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream numbers(line);
        rows.emplace_back();
        for (long v; numbers >> v;)
            rows.back().push_back(v);
    }
    return rows;
}

DeepParameters chunks(const std::string &path) {
    DeepParameters p;
    EXPECT_EQ(read_deep_text(path.c_str(), p), DEEP_TEXT_FOUND) << path;
    return p;
}

TEST_F(DeepCommand, RefusesBadInputWithStatusTwoAndLeavesNoFile) {
    ASSERT_EQ(orxtool("new").status, 0);
    ASSERT_EQ(orxtool("png all.orx plain.png").status, 0);
    ASSERT_EQ(orxtool("deep -0.75 0.1 1e-22 500 d.png --size 41").status, 0);
    std::ofstream("junk.orx") << "not a picture at all, only some words";
    ASSERT_EQ(mkfifo("pipe.png", 0644), 0);
    const std::vector<std::string> before = files_here();
    const char *refused[] = {
        "deep x 0 1e-30 100 o.png",            "deep 0 1e 1e-30 100 o.png",
        "deep 0 0 0 100 o.png",                "deep 0 0 -1e-30 100 o.png",
        "deep 0 0 abc 100 o.png",              "deep 0 0 1e-30 0 o.png",
        "deep 0 0 1e-30 10000001 o.png",       "deep 0 0 1e-30 100",
        "deep 0 0 1e-30 100 o.png --size 1",   "deep 0 0 1e-30 100 o.png --aa 9",
        "deep 0 0 1e-30 100 o.png --bogus 1",  "deep 0 0 1e-30 100 all.orx",
        "deep 0 0 1e-30 100 o.orx",            "deep 0 0 1e-30 100 o.png --counts all.orx",
        "deep 0 0 2e-99998 100 o.png",         "deep --from gone.orx 0 0 10 100 o.png",
        "deep --from junk.orx 0 0 10 100 o.png", "deep --from plain.png 0 0 10 100 o.png",
        "deep --from all.orx 390 0 20 100 o.png", "deep --from all.orx 0 0 0 100 o.png",
        "deep --from all.orx 0 400 1 100 o.png", "deep --from d.png 1 0 40 100 o.png",
        "deep --from d.png 0 0 10 100 d.png",  "deep --from all.orx 0 0 10 100 o.png --counts o.png",
        "deep 0 0 8.000001 100 o.png",         "--timeout-- deep --from pipe.png 0 0 10 100 o.png",
        "--timeout-- deep 0 0 1e-10000000 100 o.png", "--timeout-- deep 0 0 1e-300000000 100 o.png",
        "--timeout-- deep 1e-300000000 1e999999999 1e-30 100 o.png",
        "deep 0 0 1e-30 ' 100' o.png",         "deep 0 0 1e-30 '100 ' o.png",
        "deep --from all.orx 0 0 10 ' 100' o.png", "deep 0 0 1e-30 100 o",
        "deep 0 0 1e-30 100 -",                "deep --from all.orx 0 0 10 100 o.txt",
    };
    // What some of them say, where a plainer message once stood.
    const std::map<std::string, std::string> says = {
        {"deep 0 0 8.000001 100 o.png", "the span must be a decimal number above 0 and at most 8"},
        {"deep 0 0 1e-30 100 o", "OUT is a PNG (NAME.png) or a deep picture file (NAME.orxd): o"},
        {"--timeout-- deep --from pipe.png 0 0 10 100 o.png", "cannot open pipe.png: not a regular file"},
        {"--timeout-- deep 0 0 1e-300000000 100 o.png", "the span is too small"},
        {"--timeout-- deep 1e-300000000 1e999999999 1e-30 100 o.png", "the centre must lie within 1e6 of 0"},
    };
    for (const char *arguments : refused) {
        ToolRun run = orxtool(arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.err;
        EXPECT_NE(run.err.find("orxtool: "), std::string::npos) << arguments;
        EXPECT_EQ(files_here(), before) << arguments;
        if (says.count(arguments) != 0) {
            EXPECT_NE(run.err.find(says.at(arguments)), std::string::npos) << arguments << "\n" << run.err;
        }
    }
}

// One text row of N numbers a line, the PNG in the colours of those counts,
// and the parameters for orxtool info.
TEST_F(DeepCommand, WritesTheCountsAndThePngCarriesTheSquare) {
    ToolRun run = orxtool("deep -0.7436438870371587 0.1318259042053123 1e-21 3000 d.png --size 9 "
                          "--counts d.txt --palette 2");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::vector<long>> rows = read_counts("d.txt");
    ASSERT_EQ(rows.size(), 9u);
    for (const std::vector<long> &row : rows) {
        ASSERT_EQ(row.size(), 9u);
        for (long v : row) {
            EXPECT_GE(v, 1);
            EXPECT_LE(v, 3001);
        }
    }
    ASSERT_EQ(orxtool("palette 2 two.map").status, 0);
    std::ifstream map("two.map");
    std::vector<int> rgb;
    for (std::string line; std::getline(map, line);) {
        int r, g, b;
        if (std::sscanf(line.c_str(), "%d %d %d", &r, &g, &b) == 3)
            rgb.insert(rgb.end(), {r, g, b});
    }
    RgbImage image = read_png_rgb("d.png");
    ASSERT_EQ(image.width, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            long v = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            int colour = v == 3001 ? 0 : v % 500 < 250 ? static_cast<int>(v % 500 + 1) : std::max(1, static_cast<int>(499 - v % 500));
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(image.at(x, y)[c], rgb[static_cast<size_t>(3 * colour + c)]) << x << "," << y;
        }
    DeepParameters p = chunks("d.png");
    EXPECT_EQ(p.square.span, "1e-21");
    EXPECT_EQ(p.square.depth, 3000);
    EXPECT_EQ(p.size, 9);
    EXPECT_EQ(p.palette, "2");
    EXPECT_EQ(p.chain, "d.png");
    run = orxtool("info d.png");
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("ORX deep span    1e-21"), std::string::npos) << run.out;
}

// A picture at the end stop: the deep square is its square to the last
// bit, left + x0 step, top - y0 step and size * step, in exact arithmetic.
TEST_F(DeepCommand, FromAnEndStopPictureTakesItsSquareExactly) {
    ASSERT_EQ(orxtool("at -0.7436438870371587 0.1318259042053123 4.1e-16 200 near").status, 0);
    ASSERT_EQ(orxtool("zoom near.orx 0 0 40 200 end").status, 0);
    ASSERT_NE(orxtool("zoom end.orx 0 0 40 200 past").status, 0);  // the end stop
    ToolRun run = orxtool("deep --from end.orx 123 77 45 300 d.png --size 46");
    ASSERT_EQ(run.status, 0) << run.err;
    uint8_t bytes[HEADER_BYTES];
    std::ifstream("end.orx", std::ios::binary).read(reinterpret_cast<char *>(bytes), HEADER_BYTES);
    PictureHeader h;
    header_from_bytes(bytes, h);
    DeepParameters p = chunks("d.png");
    EXPECT_EQ(p.parent, "end.orx");
    EXPECT_EQ(p.origin_x, 123);
    EXPECT_EQ(p.origin_size, 45);
    EXPECT_EQ(p.chain, "d.png < end.orx < near.orx");
    Mpfr re(p.square.precision), im(p.square.precision), span(p.square.precision);
    Mpfr left(40000), top(40000), step(40000), t(40000);
    ASSERT_TRUE(decimal_to_mpfr(p.square.re.c_str(), re));
    ASSERT_TRUE(decimal_to_mpfr(p.square.im.c_str(), im));
    ASSERT_TRUE(decimal_to_mpfr(p.square.span.c_str(), span));
    mpfr_set_ld(left, h.left, MPFR_RNDN);
    mpfr_set_ld(top, h.top, MPFR_RNDN);
    mpfr_set_ld(step, h.step, MPFR_RNDN);
    mpfr_mul_ui(t, step, 45, MPFR_RNDN);
    EXPECT_TRUE(mpfr_equal_p(t, span));
    mpfr_div_2ui(t, span, 1, MPFR_RNDN);  // the centre less half the span is the corner
    mpfr_sub(t, re, t, MPFR_RNDN);
    mpfr_mul_ui(step, step, 123, MPFR_RNDN);
    mpfr_add(left, left, step, MPFR_RNDN);
    EXPECT_TRUE(mpfr_equal_p(t, left));
    mpfr_set_ld(step, h.step, MPFR_RNDN);
    mpfr_div_2ui(t, span, 1, MPFR_RNDN);
    mpfr_add(t, im, t, MPFR_RNDN);
    mpfr_mul_ui(step, step, 77, MPFR_RNDN);
    mpfr_sub(top, top, step, MPFR_RNDN);
    EXPECT_TRUE(mpfr_equal_p(t, top));
}

// The whole grid of a deep PNG is its own square again, decimals and
// counts alike; a square of it is a child that names it.
// The line after "past it, deep pictures go on:" in a refusal, without
// its "  orxtool " (empty when there is none).
std::string pasted(const ToolRun &run) {
    const std::string head = "orxtool: past it, deep pictures go on:\n  orxtool ";
    size_t at = run.err.find(head);
    if (at == std::string::npos)
        return "";
    at += head.size();
    return run.err.substr(at, run.err.find('\n', at) - at);
}

// zoom and at at the end stop refuse and give the deep command of the same
// square, quoted where the shell needs it; pasted, it makes that square.
TEST_F(DeepCommand, EndStopRefusalsGiveTheDeepLineReadyToPaste) {
    ASSERT_EQ(orxtool("at -0.7436438870371587 0.1318259042053123 4.1e-16 200 near").status, 0);
    fs::create_directory("a b");
    fs::rename("near.orx", "a b/near.orx");
    ASSERT_EQ(orxtool("zoom \"a b/near.orx\" 0 0 40 200 end").status, 0);
    ToolRun run = orxtool("zoom \"a b/END.orx\" 123 77 45 300 \"it's\"");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("End stop! Enjoy your next journey."), std::string::npos) << run.err;
    std::string line = pasted(run);
    EXPECT_EQ(line, "deep --from 'a b/end.orx' 123 77 45 300 'a b/it'\\''s.png'");
    ASSERT_EQ(orxtool(line + " --size 9").status, 0) << line;
    ASSERT_EQ(orxtool("deep --from \"a b/end.orx\" 123 77 45 300 same.png --size 9").status, 0);
    EXPECT_EQ(chunks("a b/it's.png").square.re, chunks("same.png").square.re);
    EXPECT_EQ(chunks("a b/it's.png").square.span, chunks("same.png").square.span);
    EXPECT_EQ(chunks("a b/it's.png").parent, "end.orx");
    // A side of 0, which deep does not take, gets no line.
    run = orxtool("zoom \"a b/end.orx\" 5 5 0 300 dot");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(pasted(run), "");

    const struct {
        const char *at, *line;
    } cases[] = {
        {"-0.74364388703715870 +0.1318259042053123 3e-17 2000 tiny",
         "deep -0.74364388703715870 +0.1318259042053123 3e-17 2000 tiny.png"},
        {"0x1p-2 0 3e-17 2000 hex", ""},  // deep takes decimals alone
    };
    for (const auto &c : cases) {
        run = orxtool(std::string("at ") + c.at);
        EXPECT_EQ(run.status, 1) << c.at;
        EXPECT_EQ(pasted(run), c.line) << run.err;
    }
    ASSERT_EQ(orxtool(std::string(cases[0].line) + " --size 9").status, 0);
    const DeepParameters tiny = chunks("tiny.png");
    EXPECT_EQ(tiny.square.depth, 2000);
    Mpfr typed(256), kept(256);
    ASSERT_TRUE(decimal_to_mpfr("3e-17", typed) && decimal_to_mpfr(tiny.square.span.c_str(), kept));
    EXPECT_TRUE(mpfr_equal_p(typed, kept)) << tiny.square.span;
}

TEST_F(DeepCommand, DeepPngsRoundTripAndChain) {
    ASSERT_EQ(orxtool("deep -0.7436438870371587 0.1318259042053123 3e-25 4000 a.png --size 21 --counts a.txt").status, 0);
    ASSERT_EQ(orxtool("deep --from a.png 0 0 20 4000 b.png --size 21 --counts b.txt").status, 0);
    DeepParameters a = chunks("a.png"), b = chunks("b.png");
    EXPECT_EQ(a.square.re, b.square.re);
    EXPECT_EQ(a.square.im, b.square.im);
    EXPECT_EQ(a.square.span, b.square.span);
    EXPECT_EQ(a.square.precision, b.square.precision);
    EXPECT_EQ(text_of("a.txt"), text_of("b.txt"));
    EXPECT_EQ(b.chain, "b.png < a.png");
    // Point (4, 6) of a is point (0, 0) of its child of side 10, with the
    // grid's spacing halved.
    ASSERT_EQ(orxtool("deep --from a.png 4 6 10 4000 c.png --size 21 --counts c.txt").status, 0);
    EXPECT_EQ(read_counts("c.txt")[0][0], read_counts("a.txt")[6][4]);
    EXPECT_EQ(read_counts("c.txt")[20][20], read_counts("a.txt")[16][14]);
    EXPECT_EQ(chunks("c.png").chain, "c.png < a.png");
}

// At the finest spacing a square may have the same: a child of a deep PNG
// and of an .orxd at points 1e-99999 apart, its decimals the hundred
// thousand places of their 332,000 bits; a point of the child is that of
// its parent.
TEST_F(DeepCommand, ChildrenAtTheFinestSpacingAreTaken) {
    ASSERT_EQ(orxtool("deep -0.75 0.1 8e-99999 10 a.png --size 9 --counts a.txt").status, 0);
    ASSERT_EQ(orxtool("deep --from a.png 2 2 5 10 b.png --size 9 --counts b.txt").status, 0);
    ASSERT_EQ(orxtool("deep --from b.png 0 0 5 10 c.orxd --size 9").status, 0);
    ToolRun d = orxtool("deep --from c.orxd 4 4 3 10 d.png --size 3 --counts d.txt");
    ASSERT_EQ(d.status, 0) << d.err;
    DeepParameters b = chunks("b.png"), last = chunks("d.png");
    EXPECT_GT(b.square.re.size(), 100000u);
    EXPECT_GT(last.square.precision, 332000);
    EXPECT_EQ(read_counts("b.txt")[0][0], read_counts("a.txt")[2][2]);
    EXPECT_EQ(orxtool("deep --from d.png 0 0 2 10 e.png --size 200").status, 2);  // 6e-100002 apart
}

// The chunks of a PNG, in order.
std::vector<std::pair<std::string, std::string>> chunk_list(const std::string &path) {
    std::vector<std::pair<std::string, std::string>> list;
    read_png_text(
        path.c_str(),
        [](const char *keyword, const char *text, void *context) {
            static_cast<std::vector<std::pair<std::string, std::string>> *>(context)->emplace_back(keyword, text);
        },
        &list);
    return list;
}

// A deep PNG as a parent holds every value to the bounds the typed command
// keeps, and the message names the chunk; info reads it the same way. Each
// case changes one chunk of a real deep picture (a key with a leading '+':
// one more chunk of that key).
TEST_F(DeepCommand, AParentsValuesAreHeldToTheTypedBounds) {
    ASSERT_EQ(orxtool("new").status, 0);
    ASSERT_EQ(orxtool("deep --from all.orx 100 100 50 200 good.png --size 5").status, 0);
    const auto good = chunk_list("good.png");
    ASSERT_GE(good.size(), 10u);
    const struct {
        const char *key, *value, *says;
    } cases[] = {
        {"ORX deep span", "9", "the span must be a decimal number above 0 and at most 8"},
        {"ORX deep span", "1e-300000000", "the span is too small"},
        {"ORX deep span", "0.1 ", "ORX deep span: not a decimal number"},
        {"ORX deep re", "-1e300000000", "the centre must lie within 1e6 of 0"},
        {"ORX deep depth", "0", "ORX deep depth: not a whole number 1 ... 10000000"},
        {"ORX deep depth", " 200", "ORX deep depth: not a whole number"},
        {"ORX deep size", "1000000", "ORX deep size: not a whole number 2 ... 10000"},
        {"ORX deep aa", "64", "ORX deep aa: not a whole number 1 ... 8"},
        {"ORX deep precision", "1000000000", "ORX deep precision: not a whole number 64 ... 524288"},
        {"ORX origin", "x -1, y 0, size 3", "ORX origin: not x X, y Y, size S"},
        {"ORX origin", "x 9990, y 0, size 10", "ORX origin: not x X, y Y, size S"},
        {"ORX origin", "x 1, y  0, size 3", "ORX origin: not x X, y Y, size S"},
        {"ORX origin", "", "ORX parent without ORX origin"},
        {"ORX parent", "../all.orx", "ORX parent: not a plain file name"},
        {"ORX deep im", "", "no ORX deep im chunk"},
        {"+ORX deep span", "1e-20", "a PNG with more than one ORX deep span chunk"},
    };
    for (const auto &c : cases) {
        const std::string what = std::string(c.key) + " '" + c.value + "'";
        std::vector<std::pair<std::string, std::string>> chunks;
        bool add = c.key[0] == '+';
        for (const auto &chunk : good)
            if (add || chunk.first != c.key)
                chunks.push_back(chunk);
            else if (c.value[0] != 0)
                chunks.emplace_back(c.key, c.value);
        if (add)
            chunks.emplace_back(c.key + 1, c.value);
        std::vector<PngTextEntry> text;
        for (const auto &chunk : chunks)
            text.push_back({chunk.first.c_str(), chunk.second.c_str()});
        const uint8_t rgb[3 * 25] = {};
        ASSERT_TRUE(write_png_rgb("case.png", 5, 5, rgb, text.data(), static_cast<int>(text.size())));
        ToolRun run = orxtool("--timeout-- deep --from case.png 0 0 2 200 o.png --size 3");
        EXPECT_EQ(run.status, 2) << what << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << what << "\n" << run.err;
        EXPECT_FALSE(fs::exists("o.png")) << what;
        run = orxtool("--timeout-- info case.png");
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << what << "\n" << run.err;
    }
}

// A renamed deep picture's child names it by the name it has now, and the
// chain above it goes on as before.
TEST_F(DeepCommand, AChildsChainNamesItsParentsFileAsItIsNow) {
    ASSERT_EQ(orxtool("new").status, 0);
    ASSERT_EQ(orxtool("deep --from all.orx 100 100 50 200 a.png --size 5").status, 0);
    ASSERT_EQ(orxtool("deep --from a.png 0 0 2 200 b.png --size 5").status, 0);
    fs::rename("b.png", "second.png");
    ASSERT_EQ(orxtool("deep --from second.png 0 0 2 200 c.png --size 5").status, 0);
    EXPECT_EQ(chunks("c.png").chain, "c.png < second.png < a.png < all.orx");
    EXPECT_EQ(chunks("c.png").parent, "second.png");
}

// The overview's whole square as a deep picture shows the overview's own
// stored points (the iteration is direct there), but for points on the
// very edge of a count band.
TEST_F(DeepCommand, FromTheOverviewMatchesItsStoredPoints) {
    ASSERT_EQ(orxtool("new").status, 0);
    ASSERT_EQ(orxtool("png all.orx stored.png").status, 0);
    ASSERT_EQ(orxtool("deep --from all.orx 0 0 400 150 deep.png").status, 0);
    RgbImage stored = read_png_rgb("stored.png"), deep = read_png_rgb("deep.png");
    ASSERT_EQ(deep.width, 401);
    int differ = 0;
    for (int y = 0; y < 401; ++y)
        for (int x = 0; x < 401; ++x)
            differ += std::memcmp(stored.at(x, y), deep.at(x, y), 3) != 0;
    EXPECT_LE(differ, 401 * 401 / 1000);
}

// Stopped while the points are computed: nothing written. (A shell's
// background job ignores SIGINT, so the test sends SIGTERM, which orxtool
// takes as it takes Ctrl+C.)
TEST_F(DeepCommand, AnInterruptedRunLeavesNoFile) {
    std::string command = "( " + std::string(ORX_BINARY_DIR) +
                          "/orxtool --threads 2 deep -0.7436438870371587 0.1318259042053123 1e-30 "
                          "2000000 d.png --size 2000 --counts d.txt & pid=$!; sleep 0.5; "
                          "kill -TERM $pid; wait $pid; echo $? > status ) 2> /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(text_of("status"), "143\n");
    EXPECT_EQ(files_here(), std::vector<std::string>{"status"});
}

}  // namespace

namespace {

// The output line says how many references the points took: "every point
// against it" where the square's own served all (as in the main cardioid,
// whose points all stay near the centre's orbit), else the count of the
// others, singular or plural as it is, never "0 more". (The seahorse square
// takes others today; how many is the deep passes' business.)
TEST_F(DeepCommand, TheOutputLineCountsTheOtherReferencesPlainly) {
    const std::string seahorse = "deep -0.770655817618526725499715403916445310983363015 "
                                 "0.100110069237678159225228471246316175324864162 1e-20 17000 s.png --size 21";
    for (const std::string &arguments : {std::string("deep 0 0 1e-30 1000 c.png --size 41"), seahorse}) {
        ToolRun run = orxtool(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.find(" 0 more"), std::string::npos) << run.out;
        // "... points, depth D, reference R iterations at B bits, WHAT, T s"
        size_t bits = run.out.find(" bits, ");
        ASSERT_NE(run.out.find(" points, depth "), std::string::npos) << run.out;
        ASSERT_NE(bits, std::string::npos) << run.out;
        const std::string what = run.out.substr(bits + 7);
        long more = 0;
        char noun[16] = "";
        int end = 0;
        if (what.rfind("every point against it, ", 0) == 0)
            continue;
        ASSERT_EQ(std::sscanf(what.c_str(), "%ld more %15[a-z] for the points that needed their own, %n", &more, noun,
                              &end), 2)
            << run.out;
        EXPECT_GT(end, 0) << run.out;
        EXPECT_GT(more, 0) << run.out;
        EXPECT_STREQ(noun, more == 1 ? "reference" : "references") << run.out;
        EXPECT_NE(arguments.find("deep 0 0"), 0u) << "the cardioid's square needs no other reference: " << run.out;
    }
}

}  // namespace
