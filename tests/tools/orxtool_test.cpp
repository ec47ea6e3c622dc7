// The orxtool binary as a user runs it: the overview and zoomed children
// byte for byte as the explorer's own calls make them, the refusals, the
// description of a file, and the PNG export.
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/palette.h"
#include "engine/compute.h"
#include "engine/iterate.h"
#include "engine/region.h"
#include "platform/backend.h"
#include "state/state.h"
#include "store/picture_file.h"
#include "store/pool.h"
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
        {"p.orx 390 0 10 100 c", 2, "past point 399"},
        {"p.orx 0 300 100 100 c", 2, "past point 399"},
        {"p.orx 0 0 -5 100 c", 2, "past point 399"},
        {"p.orx 0 0 10 0 c", 2, "depth"},
        {"p.orx 0 0 10 32001 c", 2, "depth"},
        {"p.orx 0 0 10 100 a/b", 2, "plain file name"},
        {"p.orx 0 0 10 100 .hidden", 2, "plain file name"},
        {"p.orx 0 0 10 100 sixteen_letters_", 2, "plain file name"},
        {"p.orx 0 0 10 100 ''", 2, "plain file name"},
        {"p.orx 0 0 10 100", 2, "six arguments"},
        {"stop.orx 0 0 10 100 c", 1, "end stop"},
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
    for (const char *line : {"left         -2.00000000000000000000e+00",
                             "step         6.25000000000000000008e-03  (resolution level 3)",
                             "depth        150", "parent       (none", "every cell has exactly one record"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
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
    EXPECT_NE(info.err.find("Error - Can't open file 'gone.orx' - Fatal."), std::string::npos) << info.err;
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
    zoom = orxtool("zoom kid.orx 10 10 100 300 KID");  // replaces kid.orx
    ASSERT_EQ(zoom.status, 0) << zoom.err;
    EXPECT_FALSE(std::filesystem::exists("KID.orx"));
    const std::string kid_size = std::to_string(read_file_bytes("kid.orx").size());
    EXPECT_NE(zoom.out.find("KID.orx: " + kid_size + " bytes"), std::string::npos) << zoom.out;
}

// Each point's count, from the records and edges of the loaded picture.
int16_t count_of_point(int x, int y) {
    if (x == 400)
        return RightEdge[y];
    if (y == 400)
        return BottomEdge[x];
    PoolPosition at = CellIndex[x / 10][y / 10];
    int16_t marker = pool_seek_read(at.block, at.position);
    pool_read_next();
    pool_read_next();
    int16_t count = pool_read_next();
    for (int k = 0; marker == RECORD_COMPUTED && k < 10 * (x % 10) + y % 10; ++k)
        count = pool_read_next();
    return count;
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
}

TEST_F(OrxtoolTest, HelpAndUsageErrors) {
    for (const char *command : {"--help", "new --help", "zoom --help", "info --help", "png --help",
                                "at --help", "palette --help", "trail --help", "movie --help"}) {
        ToolRun run = orxtool(command);
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_NE(run.out.find("usage: orxtool"), std::string::npos) << command;
    }
    EXPECT_EQ(orxtool("").status, 2);
    EXPECT_EQ(orxtool("frobnicate").status, 2);
    EXPECT_EQ(orxtool("new extra").status, 2);
    EXPECT_FALSE(std::filesystem::exists("all.orx"));
}

}  // namespace
