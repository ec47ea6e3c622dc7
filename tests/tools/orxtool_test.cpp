// The orxtool binary as a user runs it: the overview and zoomed children
// byte for byte as the explorer's own calls make them, the refusals, the
// description of a file, and the PNG export.
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "display/palette.h"
#include "engine/compute.h"
#include "engine/iterate.h"
#include "engine/region.h"
#include "platform/backend.h"
#include "state/state.h"
#include "store/picture_file.h"
#include "store/pool.h"
#include "store/records.h"
#include "support/harness.h"
#include "support/png_image.h"
#include "support/tool_run.h"

namespace {

class OrxtoolTest : public OrxTest {
  protected:
    // The child as the zoom dialogue makes it from the loaded parent file.
    std::vector<uint8_t> child_made_here(const char *parent, int16_t x0, int16_t y0, int16_t size,
                                         int16_t depth) {
        load_picture(parent);
        begin_child_picture(x0, y0, size, parent);
        picture_header.depth = depth;
        compute_picture();
        save_picture("here.orx");
        std::vector<uint8_t> bytes = read_file_bytes("here.orx");
        std::filesystem::remove("here.orx");
        return bytes;
    }
};

TEST_F(OrxtoolTest, NewAndAChainOfZoomsGiveTheExplorersOwnFiles) {
    ToolRun made = orxtool("new");
    ASSERT_EQ(made.status, 0) << made.err;
    set_overview_header();
    compute_picture();
    save_picture("here.orx");
    EXPECT_EQ(read_file_bytes("all.orx"), read_file_bytes("here.orx"));

    std::filesystem::create_directory("trip");
    std::filesystem::rename("all.orx", "trip/all.orx");
    ToolRun zoom = orxtool("zoom trip/all.orx 180 160 40 800 sea");
    ASSERT_EQ(zoom.status, 0) << zoom.err;
    zoom = orxtool("zoom trip/sea.orx 200 120 100 1200 'deep sea.orx'");
    ASSERT_EQ(zoom.status, 0) << zoom.err;
    ASSERT_FALSE(read_file_bytes("trip/deep sea.orx").empty());  // saved beside its parent

    std::filesystem::current_path("trip");
    EXPECT_EQ(read_file_bytes("sea.orx"), child_made_here("all.orx", 180, 160, 40, 800));
    EXPECT_EQ(read_file_bytes("deep sea.orx"), child_made_here("sea.orx", 200, 120, 100, 1200));
    ASSERT_EQ(read_picture_header("deep sea.orx"), 0);
    EXPECT_STREQ(picture_header.parent_name, "sea.orx");
    EXPECT_EQ(picture_header.origin_size, -100);
}

// A picture file with a header of our own and nothing else.
void write_header_file(const char *name, long double step) {
    PictureHeader h{};
    h.step = step;
    h.span = 400 * step;
    h.depth = 100;
    std::vector<uint8_t> bytes(HEADER_BYTES);
    header_to_bytes(h, bytes.data());
    write_file_bytes(name, bytes);
}

TEST_F(OrxtoolTest, ZoomRefusesWhatTheDialogueWouldNeverMake) {
    write_header_file("p.orx", 1e-5L);
    write_header_file("stop.orx", 1.5e-19L);
    struct Refusal {
        const char *arguments;
        int status;
        const char *message;
    };
    const Refusal refusals[] = {
        {"p.orx 400 0 0 100 c", 2, "corner"},
        {"p.orx -1 0 0 100 c", 2, "corner"},
        {"p.orx 12x 0 0 100 c", 2, "corner"},
        {"p.orx 390 0 10 100 c", 2, "past point 399: the side can be at most 9 from (390, 0): 10"},
        {"p.orx 0 300 100 100 c", 2, "the side can be at most 99 from (0, 300)"},
        {"p.orx 0 0 -5 100 c", 2, "the side must be a whole number 0 ... 399: -5"},
        {"p.orx 0 0 10 0 c", 2, "depth"},
        {"p.orx 0 0 10 32001 c", 2, "depth"},
        {"p.orx 0 0 10 100 a/b", 2, "plain file name"},
        {"p.orx 0 0 10 100 .hidden", 2, "plain file name"},
        {"p.orx 0 0 10 100 sixteen_letters_", 2, "plain file name"},
        {"p.orx 0 0 10 100 ''", 2, "plain file name"},
        {"p.orx 0 0 10 100", 2, "six arguments"},
        {"stop.orx 0 0 10 100 c", 1, "End stop! Enjoy your next journey."},
        {"absent.orx 0 0 10 100 c", 1, "absent.orx"},
    };
    for (const Refusal &r : refusals) {
        ToolRun run = orxtool(std::string("zoom ") + r.arguments);
        EXPECT_EQ(run.status, r.status) << r.arguments;
        EXPECT_NE(run.err.find(r.message), std::string::npos) << r.arguments << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists("c.orx")) << r.arguments;
    }
    // The largest square and the longest name are taken.
    ToolRun run = orxtool("zoom p.orx 0 99 300 5 fifteen_letters.orx");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists("fifteen_letters.orx"));
}

TEST_F(OrxtoolTest, InfoDescribesTheHeaderAndTheRecords) {
    ASSERT_EQ(orxtool("new").status, 0);
    ToolRun info = orxtool("info all.orx");
    ASSERT_EQ(info.status, 0) << info.err;
    for (const char *line : {"left         -2\n", "span         2.5\n", "(resolution level 3)",
                             "depth        150", "origin       x 0, y 0, side 0 points",
                             "parent       (none", "every cell has exactly one record"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
    // Every extended value reads back as the very 80-bit value of the file.
    load_picture("all.orx");
    for (auto [label, value] : {std::pair{"top          ", picture_header.top},
                                std::pair{"step         ", picture_header.step}}) {
        size_t at = info.out.find(label);
        ASSERT_NE(at, std::string::npos) << label;
        EXPECT_EQ(std::strtold(info.out.c_str() + at + 13, nullptr), value) << info.out;
    }
    long size = static_cast<long>(read_file_bytes("all.orx").size());
    EXPECT_NE(info.out.find("file size    " + std::to_string(size) + " bytes"), std::string::npos);

    std::vector<uint8_t> cut = read_file_bytes("all.orx");
    cut.erase(cut.end() - 500, cut.end());
    write_file_bytes("cut.orx", cut);
    info = orxtool("info cut.orx");
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("NOT one per cell"), std::string::npos) << info.out;

    info = orxtool("info gone.orx");
    EXPECT_EQ(info.status, 1);
    EXPECT_NE(info.err.find("gone.orx does not exist"), std::string::npos) << info.err;
}

// Files that no explorer wrote are named as such by every command; a FIFO
// or a device, as an .orx picture or a PNG, is refused as no regular file at
// once instead of waiting for a writer (the timeout turns a hang into
// status 124).
TEST_F(OrxtoolTest, FilesThatAreNoPicturesAreRefusedWithoutWaiting) {
    ASSERT_EQ(orxtool("new").status, 0);
    const std::vector<uint8_t> good = read_file_bytes("all.orx");
    struct Damage {
        const char *name;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    const uint8_t nan_step[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
    const uint8_t negative_step[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xBF};
    const Damage damages[] = {
        {"depth0.orx", 40, {0, 0}},
        {"depth32001.orx", 40, {0x01, 0x7D}},
        {"nanstep.orx", 30, std::vector<uint8_t>(nan_step, nan_step + 10)},
        {"negstep.orx", 30, std::vector<uint8_t>(negative_step, negative_step + 10)},
        {"origin.orx", 46, {5, 0}},
    };
    std::vector<std::string> names = {"short.orx"};
    write_file_bytes("short.orx", std::vector<uint8_t>(good.begin(), good.begin() + 67));
    for (const Damage &d : damages) {
        std::vector<uint8_t> bytes = good;
        std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + static_cast<long>(d.offset));
        write_file_bytes(d.name, bytes);
        names.push_back(d.name);
    }
    auto reading = [](const std::string &name) {
        return std::vector<std::string>{"info " + name, "png " + name + " out.png",
                                        "zoom " + name + " 0 0 10 100 kid",
                                        "trail " + name + " out.png",
                                        "movie " + name + " film --frames 2 --size 8",
                                        "movie " + name + " film --frames 2 --size 8 --to 0 0 1e-20"};
    };
    // The commands that read a PNG the user names (a deep picture for trail
    // and movie).
    auto reading_png = [](const std::string &name) {
        return std::vector<std::string>{"info " + name, "at --from " + name + " kid",
                                        "trail " + name + " out.png",
                                        "movie " + name + " film --frames 2 --size 8",
                                        "movie all.orx film --frames 2 --size 8 --to " + name};
    };
    for (const std::string &name : names)
        for (const std::string &command : reading(name)) {
            ToolRun run = orxtool(command);
            EXPECT_EQ(run.status, 1) << command;
            EXPECT_NE(run.err.find("not a picture file: " + name), std::string::npos) << command << ": " << run.err;
        }
    std::vector<std::string> missing = reading("gone.orx");
    for (const std::string &command : reading_png("gone.png"))
        missing.push_back(command);
    for (const std::string &command : missing) {
        ToolRun run = orxtool(command);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.err.find(" does not exist"), std::string::npos) << command << ": " << run.err;
    }
    ASSERT_EQ(mkfifo("pipe.orx", 0644), 0);
    ASSERT_EQ(mkfifo("pipe.png", 0644), 0);
    std::filesystem::create_symlink("/dev/null", "null.png");
    std::vector<std::pair<std::string, std::string>> piped;
    for (const std::string &command : reading("pipe.orx"))
        piped.emplace_back(command, "not a regular file");
    for (const char *name : {"pipe.png", "null.png"})
        for (const std::string &command : reading_png(name))
            piped.emplace_back(command, std::string("cannot open ") + name + ": not a regular file");
    for (const auto &[command, message] : piped) {
        ToolRun run = orxtool("--timeout-- " + command);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.err.find(message), std::string::npos) << command << ": " << run.err;
    }
    ToolRun palette = orxtool("--timeout-- png all.orx out.png --palette pipe.png");
    EXPECT_EQ(palette.status, 2);  // a palette that cannot be read is a usage error
    EXPECT_NE(palette.err.find("nor a readable file"), std::string::npos) << palette.err;
    EXPECT_FALSE(std::filesystem::exists("out.png"));
    EXPECT_FALSE(std::filesystem::exists("kid.orx"));
    EXPECT_FALSE(std::filesystem::exists("film"));
    // The zoom of a square of side 0 has step 0: a picture all the same.
    ASSERT_EQ(orxtool("zoom all.orx 5 5 0 100 dot").status, 0);
    EXPECT_EQ(orxtool("info dot.orx").status, 0);
}

// The file menu lists the overview as ALL.ORX: that name reaches all.orx here too.
TEST_F(OrxtoolTest, FileNamesAreMatchedWithoutRegardToCase) {
    ASSERT_EQ(orxtool("new").status, 0);
    const std::string size = std::to_string(read_file_bytes("all.orx").size());
    ToolRun info = orxtool("info ALL.ORX");
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("file size    " + size + " bytes"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("more or less"), std::string::npos) << info.out;

    ToolRun zoom = orxtool("zoom ALL.ORX 100 40 200 300 kid");
    ASSERT_EQ(zoom.status, 0) << zoom.err;
    zoom = orxtool("zoom ALL.ORX 10 10 100 300 KID --force");  // replaces kid.orx
    ASSERT_EQ(zoom.status, 0) << zoom.err;
    EXPECT_FALSE(std::filesystem::exists("KID.orx"));
    const std::string kid_size = std::to_string(read_file_bytes("kid.orx").size());
    EXPECT_NE(zoom.out.find("KID.orx: " + kid_size + " bytes"), std::string::npos) << zoom.out;

    // Every command that reads a picture finds it so, a PNG or one in
    // another folder too, and names it as it is.
    std::filesystem::create_directory("sub");
    std::filesystem::copy_file("kid.orx", "sub/kid.orx");
    ASSERT_EQ(orxtool("png kid.orx kid.png").status, 0);
    const struct {
        const char *command, *made;
    } cases[] = {
        {"deep --from KID.ORX 0 0 20 300 d.png --size 9", "d.png"},
        {"deep --from sub/Kid.Orx 0 0 20 300 sub.png --size 9", "sub.png"},
        {"deep --from D.PNG 0 0 4 300 e.png --size 9", "e.png"},
        {"trail D.PNG t.png", "t.png"},
        {"at --from KID.PNG root", "root.orx"},
        {"png SUB/kid.orx wrong.png", nullptr},  // only the file's own name is matched
    };
    for (const auto &c : cases) {
        ToolRun run = orxtool(c.command);
        EXPECT_EQ(run.status, c.made != nullptr ? 0 : 1) << c.command << "\n" << run.err;
        EXPECT_TRUE(c.made == nullptr || std::filesystem::exists(c.made)) << c.command;
    }
    info = orxtool("info SUB.PNG");
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("file             sub.png"), std::string::npos) << info.out;
    EXPECT_NE(orxtool("info d.png").out.find("ORX parent       kid.orx"), std::string::npos);
}

// A child never replaces its parent or a picture its parent traces back to
// (its trace would loop for ever), and another picture only with --force; a
// save that fails says why.
TEST_F(OrxtoolTest, ZoomKeepsTheParentAndAsksForForce) {
    ASSERT_EQ(orxtool("new").status, 0);
    ASSERT_EQ(orxtool("zoom all.orx 100 40 200 300 kid").status, 0);
    ASSERT_EQ(orxtool("zoom kid.orx 0 0 200 300 grand").status, 0);
    const std::vector<uint8_t> all = read_file_bytes("all.orx"), kid = read_file_bytes("kid.orx");
    struct Refusal {
        const char *arguments, *message;
    };
    for (const Refusal &r : {Refusal{"all.orx 0 0 10 100 ALL", "its own parent"},
                             Refusal{"all.orx 0 0 10 100 all --force", "its own parent"},
                             Refusal{"kid.orx 0 0 10 100 Kid.orx --force", "its own parent"},
                             Refusal{"grand.orx 0 0 10 100 ALL --force", "come round for ever"},
                             Refusal{"all.orx 0 0 10 100 kid", "--force"}}) {
        ToolRun run = orxtool(std::string("zoom ") + r.arguments);
        EXPECT_EQ(run.status, 2) << r.arguments;
        EXPECT_NE(run.err.find(r.message), std::string::npos) << r.arguments << ": " << run.err;
    }
    EXPECT_EQ(read_file_bytes("all.orx"), all);
    EXPECT_EQ(read_file_bytes("kid.orx"), kid);
    EXPECT_EQ(orxtool("zoom --force all.orx 0 0 10 100 kid").status, 0);
    EXPECT_NE(read_file_bytes("kid.orx"), kid);

    std::filesystem::create_directory("dir.orx");
    ToolRun run = orxtool("zoom all.orx 0 0 10 100 dir --force");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Can't write file 'dir.orx' - Fatal. (Is a directory)"), std::string::npos)
        << run.err;
}

// Each point's count, from the records and edges of the loaded picture.
int16_t count_of_point(int x, int y) {
    if (x == 400)
        return RightEdge[y];
    if (y == 400)
        return BottomEdge[x];
    int16_t words[COMPUTED_WORDS];
    const int16_t marker = read_cell_record(static_cast<int16_t>(x / 10), static_cast<int16_t>(y / 10), words);
    return words[RECORD_FIRST_COUNT + (marker == RECORD_COMPUTED ? 10 * (x % 10) + y % 10 : 0)];
}

TEST_F(OrxtoolTest, PngShowsEveryPointInItsCountsColour) {
    ASSERT_EQ(orxtool("new").status, 0);
    ToolRun png = orxtool("png all.orx out.png --palette 4");
    ASSERT_EQ(png.status, 0) << png.err;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, "out.png"));
    ASSERT_EQ(image.width, 401u);
    ASSERT_EQ(image.height, 401u);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));

    build_palettes();
    load_picture("all.orx");
    const uint8_t *palette = palette_table + 3 * PALETTE_BYTES;
    for (int y = 0; y <= 400; ++y)
        for (int x = 0; x <= 400; ++x) {
            int colour = colour_of(count_of_point(x, y));
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(rgb[3 * (401 * y + x) + c], widen_colour(palette[3 * colour + c])) << x << "," << y;
        }

    EXPECT_EQ(orxtool("png all.orx").status, 0);  // beside the picture by default
    EXPECT_TRUE(std::filesystem::exists("all.png"));
    // A second picture named by mistake is not written over.
    const std::vector<uint8_t> picture = read_file_bytes("all.orx");
    std::filesystem::copy_file("all.orx", "other.ORX");
    EXPECT_EQ(orxtool("png all.orx other.ORX").status, 2);
    EXPECT_EQ(read_file_bytes("other.ORX"), picture);
    EXPECT_EQ(orxtool("png all.orx --palette 7").status, 2);
    EXPECT_EQ(orxtool("png").status, 2);

    // - is standard output: the same PNG, and nothing else there.
    EXPECT_EQ(orxtool("png all.orx - --palette 4").status, 0);
    std::system((std::string(ORX_BINARY_DIR) + "/orxtool png all.orx - --palette 4 > piped.png").c_str());
    EXPECT_EQ(read_file_bytes("piped.png"), read_file_bytes("out.png"));
}

// Whether an output is a picture is judged by the file it reaches and by
// what it holds, never by its name: a link to a picture, a picture without
// the extension, the input itself; for every command that writes a PNG.
TEST_F(OrxtoolTest, PngNeverWritesOverAPicture) {
    ASSERT_EQ(orxtool("new").status, 0);
    ASSERT_EQ(orxtool("zoom all.orx 100 40 200 300 z1").status, 0);
    std::filesystem::copy_file("z1.orx", "pic2");
    std::filesystem::create_symlink("all.orx", "pic.png");
    const std::vector<uint8_t> all = read_file_bytes("all.orx"), z1 = read_file_bytes("z1.orx");
    struct Refusal {
        const char *arguments, *message;
    };
    std::filesystem::create_directory("film");
    std::filesystem::copy_file("z1.orx", "film/frame00001.png");
    for (const Refusal &r : {Refusal{"png z1.orx pic.png", "replace a picture file"},
                             Refusal{"png pic2 pic2", "the picture itself"},
                             Refusal{"png all.orx pic2", "replace a picture file"},
                             Refusal{"png all.orx ALL.ORX", "replace a picture file"},
                             Refusal{"png z1.orx pic.png --size 8", "replace a picture file"},
                             Refusal{"trail z1.orx pic.png", "replace a picture file"},
                             Refusal{"trail pic2 pic2", "the picture itself"},
                             Refusal{"movie z1.orx film --frames 2 --size 8 --resume",
                                     "replace a picture file"}}) {
        ToolRun run = orxtool(r.arguments);
        EXPECT_EQ(run.status, 2) << r.arguments;
        EXPECT_NE(run.err.find(r.message), std::string::npos) << r.arguments << ": " << run.err;
    }
    EXPECT_EQ(read_file_bytes("all.orx"), all);
    EXPECT_EQ(read_file_bytes("pic2"), z1);
    EXPECT_EQ(read_file_bytes("film/frame00001.png"), z1);
    // An output that is no regular file is left alone (a FIFO would hang the
    // write, a device would be replaced).
    ASSERT_EQ(mkfifo("fifo.png", 0644), 0);
    ToolRun run = orxtool("--timeout-- png all.orx fifo.png");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_fifo("fifo.png"));
}

// Under a file size limit the write fails like a full disk: status 1, the
// old PNG as it was and no temporary file left. SIGXFSZ is set back to its
// default in the child, so orxtool must ignore it itself.
TEST_F(OrxtoolTest, AFileSizeLimitFailsTheWriteAndKeepsTheOldPng) {
    ASSERT_EQ(orxtool("new").status, 0);
    write_file_bytes("old.png", {1, 2, 3});
    int status = orxtool_under_file_limit(20 * 1024, {"png", "all.orx", "old.png"});
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file_bytes("old.png"), (std::vector<uint8_t>{1, 2, 3}));
    auto entries = std::filesystem::directory_iterator(".");
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 2);  // all.orx and old.png
}

TEST_F(OrxtoolTest, HelpAndUsageErrors) {
    for (const char *command : {"--help", "new --help", "zoom --help", "info --help", "png --help",
                                "at --help", "palette --help", "trail --help", "movie --help"}) {
        ToolRun run = orxtool(command);
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_NE(run.out.find("usage: orxtool"), std::string::npos) << command;
    }
    // The program's help gives every command's usage lines with all their
    // options, as the command's own help does.
    const std::string help = orxtool("--help").out;
    for (const char *line : {"  at RE IM SPAN DEPTH NAME [--force]\n",
                             "  png FILE.orx [OUT.png|-] [--palette N|MAP] [--size N] [--aa K]\n",
                             "  zoom PARENT.orx X0 Y0 SIZE DEPTH NAME [--force]\n",
                             "  deep RE IM SPAN DEPTH OUT.png|OUT.orxd [--size N] [--aa K]\n"
                             "       [--palette N|MAP] [--counts FILE] [--force]\n"
                             "       [--smooth [--density D|auto] [--offset O]]\n",
                             "  deep --from PIC X0 Y0 SIZE DEPTH OUT.png|OUT.orxd [--size N]\n"})
        EXPECT_NE(help.find(line), std::string::npos) << line << help;
    EXPECT_EQ(help.find("[options]"), std::string::npos) << help;
    // A refused value is told with what would be taken.
    ASSERT_EQ(orxtool("new").status, 0);
    const struct {
        const char *command, *message;
    } refusals[] = {
        {"movie all.orx film --frames 1 --size 8", "--frames: it takes 2 ... 100000"},
        {"movie all.orx film --frames 2 --size 8 --part 1/10001",
         "--part: it takes K/N with 1 <= K <= N <= 10000"},
        {"movie all.orx film --frames 2 --size 8 --part 3/2",
         "--part: it takes K/N with 1 <= K <= N <= 10000"},
        {"png all.orx out.png --size 8 --part 1/10001", "--part takes K/N with 1 <= K <= N <= 10000: 1/10001"},
        {"png all.orx out.png --size 8 --part 0/3", "--part takes K/N with 1 <= K <= N <= 10000: 0/3"}};
    for (const auto &r : refusals) {
        ToolRun run = orxtool(r.command);
        EXPECT_EQ(run.status, 2) << r.command;
        EXPECT_NE(run.err.find(r.message), std::string::npos) << r.command << "\n" << run.err;
    }
    EXPECT_NE(orxtool("movie all.orx film --frames 2 --size 8 --speed 3").err.find("unknown option: --speed"),
              std::string::npos);
    // A usage error keeps to what fits a terminal's screen with the problem
    // on top: the command's usage lines and where its help is; a wrong
    // command gets the list of commands.
    for (const char *command : {"deep 0 0 1e-30 0 o.png", "movie all.orx film --frames 1 --size 8"}) {
        ToolRun run = orxtool(command);
        const std::string name = std::string(command).substr(0, std::string(command).find(' '));
        EXPECT_EQ(run.err.rfind("orxtool: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("\n\nusage: orxtool " + name + " "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("\n('orxtool " + name + " --help' tells more)\n"), std::string::npos) << run.err;
        EXPECT_LE(std::count(run.err.begin(), run.err.end(), '\n'), 12) << run.err;
    }
    EXPECT_NE(orxtool("frobnicate").err.find("commands:\n"), std::string::npos);
    std::filesystem::remove("all.orx");
    EXPECT_EQ(orxtool("").status, 2);
    EXPECT_EQ(orxtool("frobnicate").status, 2);
    EXPECT_EQ(orxtool("new extra").status, 2);
    EXPECT_FALSE(std::filesystem::exists("all.orx"));
}

}  // namespace
