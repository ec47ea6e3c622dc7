// Bitmap text: the glyph table read once from orx.fnt and the renderer that
// draws a text pixel by pixel in one colour, transparent elsewhere, and
// remembers where it ended for the input fields that grow and shrink.
#include "display/text.h"

#include <cstring>

#include "platform/platform.h"

enum { GLYPH_ROWS = 16, GLYPH_WIDTH = 8, GLYPHS = FONT_BYTES / GLYPH_ROWS };

static uint8_t glyph_table[FONT_BYTES];
int16_t text_next_x;
int16_t text_next_y;

void text_reset(void) {
    text_next_x = 0;
    text_next_y = 0;
}

static const char FONT_FILE[] = "orx.fnt";

[[noreturn]] static void font_missing(void) {
    platform_close_screen();
    platform_print("ORX cannot find its font file orx.fnt (looked in the current "
                   "folder and in the program's data folder)\n");
    platform_exit(1);
}

void load_font(void) {
    PlatformFile *file = file_open_data(FONT_FILE);
    if (!file)
        font_missing();
    // A short file leaves the glyphs it lacks blank, even on a second load.
    std::memset(glyph_table, 0, sizeof glyph_table);
    file_read(file, glyph_table, FONT_BYTES);
    file_close(file);
    // The window's help is written in the same glyphs.
    platform_set_font(glyph_table, GLYPHS);
}

static void draw_glyph(int x, int top, unsigned char code, uint8_t colour) {
    if (code >= GLYPHS)  // the font has no glyph 255
        return;
    const uint8_t *rows = glyph_table + GLYPH_ROWS * code;
    for (int r = 0; r < GLYPH_ROWS; ++r)
        for (int k = 0; k < GLYPH_WIDTH; ++k)
            if (rows[r] & (1u << k))
                put_pixel(x + k, top + r, colour);
}

void draw_text(int16_t x, int16_t y, const char *text, uint8_t colour) {
    int left = x;
    for (; *text; ++text) {
        draw_glyph(left, y - 4, static_cast<unsigned char>(*text), colour);
        left += GLYPH_WIDTH;
    }
    text_next_x = static_cast<int16_t>(left);
    text_next_y = y;
}
