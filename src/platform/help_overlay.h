// The key help that F1 shows over the screen: laid out in the program's own
// font and interface colours, drawn into the window's copy of the screen and
// never into the framebuffer. Pure drawing into a pixel array, so that the
// SDL backend draws it and tests look at it without a window.
#pragma once

#include <cstdint>

struct HelpFont {
    const uint8_t *glyphs;  // 16 rows a glyph, bit 0 the leftmost pixel
    int count;
};

// The rows the box holds, the heading's included; a text that needs more
// loses its last ones.
enum { HELP_OVERLAY_ROWS = 22 };
// The rows the text takes, wrapped as the box wraps it.
int help_overlay_rows(const char *text);

// pixels: 640 x 480 ARGB, `pitch` pixels a row; colours: the 256 colour
// registers as ARGB. text: a heading line, then "key<TAB>what it does" lines.
void draw_help_overlay(uint32_t *pixels, int pitch, const uint32_t *colours, const char *text,
                       const HelpFont &font);
