// The font file and the text renderer: where the font is looked for, what a
// short or missing file does, the bit order of glyph rows, the cells a text
// covers and the remembered position the input fields rely on.
#include "display_fixture.h"

#include <string>
#include <vector>

#include "state/state.h"

namespace {

std::vector<uint8_t> blank_font(size_t bytes) { return std::vector<uint8_t>(bytes, 0); }

void set_glyph_row(std::vector<uint8_t> &font, char code, int row, uint8_t bits) {
    font[16 * static_cast<unsigned char>(code) + row] = bits;
}

}  // namespace

// The font in the current folder wins over the shipped one. Byte 0 bit 0 is
// the glyph's top-left pixel, bit 7 its top-right one.
TEST_F(DisplayTest, GlyphBitZeroIsTheLeftmostPixel) {
    std::vector<uint8_t> font = blank_font(FONT_BYTES);
    set_glyph_row(font, 'A', 0, 1);
    set_glyph_row(font, 'B', 0, 128);
    set_glyph_row(font, 'C', 15, 0xFF);
    write_file_bytes("orx.fnt", font);
    load_font();
    draw_text(100, 50, "ABC", 9);
    EXPECT_EQ(headless_pixel(100, 46), 9);
    EXPECT_EQ(headless_pixel(115, 46), 9);
    EXPECT_EQ(count_colour(116, 61, 123, 61, 9), 8);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 9), 10);
}

// A short file fills only what it holds, even over an earlier full font.
TEST_F(DisplayTest, ShortFontFileLeavesTheRestBlank) {
    std::vector<uint8_t> font = blank_font(16 * 'B' + 1);  // 'B' has only its row 0
    set_glyph_row(font, 'A', 3, 0x0F);
    set_glyph_row(font, 'B', 0, 0x01);
    write_file_bytes("orx.fnt", font);
    load_font();
    draw_text(10, 20, "ABCxyz", 4);
    EXPECT_EQ(count_colour(10, 19, 13, 19, 4), 4);
    EXPECT_EQ(headless_pixel(18, 16), 4);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 4), 5);
}

TEST_F(DisplayTest, MissingFontEndsWithAMessageNamingItAndStatus1) {
    file_set_data_folder("/nonexistent");
    ASSERT_TRUE(platform_open_screen(0));
    int status = run_program(load_font);
    file_set_data_folder(nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_NE(headless_stdout().find("orx.fnt"), std::string::npos) << headless_stdout();
    EXPECT_FALSE(headless_screen_open());
}

TEST_F(DisplayTest, TextCoversItsCellsAndRemembersWhereItEnded) {
    write_file_bytes("orx.fnt", std::vector<uint8_t>(FONT_BYTES, 0xFF));
    load_font();
    draw_text(70, 60, "This message is 35 characters long.", colour_text);
    EXPECT_EQ(count_colour(70, 56, 349, 71, colour_text), 280L * 16);
    EXPECT_EQ(count_colour(0, 0, 639, 479, colour_text), 280L * 16);
    EXPECT_EQ(text_next_x, 350);
    EXPECT_EQ(text_next_y, 60);
}

TEST_F(DisplayTest, EmptyTextOnlyMovesTheRememberedPosition) {
    draw_text(70, 60, "ABC", colour_text);
    long writes = headless_pixel_writes();
    draw_text(90, 60, "", colour_text);
    EXPECT_EQ(headless_pixel_writes(), writes);
    EXPECT_EQ(text_next_x, 90);
    EXPECT_EQ(text_next_y, 60);
}

TEST_F(DisplayTest, TextDrawnAgainInBlackLeavesBlack) {
    const char *text = "Begin process ? (Y/N)";
    draw_text(70, 60, text, colour_text);
    EXPECT_GT(count_colour(70, 56, 70 + 8 * 21 - 1, 71, colour_text), 100);
    draw_text(70, 60, text, 0);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 0), 640L * 480);
}

// The shipped font: every printable ASCII character has a glyph (space is
// blank), the rows are mirrored for bit 0 = leftmost, and code 255 would lie
// beyond the file.
TEST_F(DisplayTest, ShippedFontHasMirroredAsciiGlyphs) {
    std::vector<uint8_t> shipped = read_file_bytes(ORX_SOURCE_DIR "/data/orx.fnt");
    ASSERT_EQ(shipped.size(), size_t(FONT_BYTES));
    for (int c = 33; c <= 126; ++c) {
        int bits = 0;
        for (int r = 0; r < 16; ++r)
            bits |= shipped[16 * c + r];
        EXPECT_NE(bits, 0) << "no glyph for '" << char(c) << "'";
    }
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(shipped[16 * ' ' + r], 0);
    // 'L': its stem is at the left, so the column most rows share is in the
    // low bits; its foot reaches further right than the stem.
    int column_use[8] = {};
    for (int r = 0; r < 16; ++r)
        for (int k = 0; k < 8; ++k)
            column_use[k] += (shipped[16 * 'L' + r] >> k) & 1;
    int stem = 0;
    for (int k = 1; k < 8; ++k)
        if (column_use[k] > column_use[stem])
            stem = k;
    EXPECT_LT(stem, 4);
}
