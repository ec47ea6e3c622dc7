// The PNG writer and the screenshot, read back with libpng: the colours are
// the registers widened to 8 bits, and a screenshot never replaces a file.
#include "support/harness.h"

#include <filesystem>
#include <png.h>

#include "platform/platform.h"
#include "support/png_image.h"

namespace {

class PngTest : public OrxTest {};

}  // namespace

TEST_F(PngTest, PixelsAreTheirRegistersWidenedFromSixBits) {
    uint8_t palette[256 * 3] = {};
    const uint8_t colours[][3] = {{0, 0, 0}, {63, 32, 1}, {20, 35, 54}};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            palette[3 * (c + 200) + k] = colours[c][k];
    // Three wide, two high, in rows of four bytes; the fourth byte is not part of the picture.
    const uint8_t pixels[] = {200, 201, 202, 9, 202, 200, 201, 9};
    ASSERT_TRUE(write_png_indexed("p.png", 3, 2, pixels, 4, palette));
    RgbImage image = read_png_rgb("p.png");
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    const uint8_t expected[][3] = {{0, 0, 0}, {255, 130, 4}, {81, 142, 219}};
    for (int i = 0; i < 6; ++i) {
        const uint8_t *want = expected[(pixels[i < 3 ? i : i + 1] - 200)];
        const uint8_t *got = image.at(i % 3, i / 3);
        EXPECT_EQ(std::vector<uint8_t>(got, got + 3), std::vector<uint8_t>(want, want + 3))
            << "pixel " << i;
    }
}

TEST_F(PngTest, AFileThatCannotBeWrittenIsReported) {
    uint8_t palette[768] = {}, pixel = 0;
    EXPECT_FALSE(write_png_indexed("no/such/folder.png", 1, 1, &pixel, 1, palette));
    EXPECT_FALSE(write_png_indexed("zero.png", 0, 1, &pixel, 1, palette));
    EXPECT_FALSE(std::filesystem::exists("zero.png"));
}

TEST_F(PngTest, ScreenshotTakesTheNextFreeNameAndShowsTheWholeScreen) {
    write_file_bytes("screen001.png", {'k', 'e', 'e', 'p'});
    ASSERT_TRUE(platform_open_screen(0));
    set_colour_register(7, 63, 0, 0);
    put_pixel(639, 479, 7);
    platform_screenshot();
    platform_screenshot();
    EXPECT_EQ(read_file_bytes("screen001.png"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    for (const char *name : {"screen002.png", "screen003.png"}) {
        RgbImage image = read_png_rgb(name);
        ASSERT_EQ(image.width, SCREEN_WIDTH) << name;
        ASSERT_EQ(image.height, SCREEN_HEIGHT) << name;
        EXPECT_EQ(image.at(639, 479)[0], 255);
        EXPECT_EQ(image.at(638, 479)[0], 0);
    }
}
