// The title screen: the background, the ORX banner in hand-drawn glyphs
// flanked by two small silhouettes of the set, its underline, the two credit
// lines, and then the fixed panel. Drawn once at start-up.
#include "display/title.h"

#include <cstring>

#include "display/panel.h"
#include "display/screen.h"
#include "display/text.h"
#include "platform/platform.h"
#include "state/state.h"

enum { GLYPH_MAX_ROWS = 21, BANNER_BASELINE = 23 };

// A glyph's rows, top first, as pixel art 16 wide: '#' is drawn. Each row
// becomes the two 8-pixel masks at x and x + 8, leftmost pixel in bit 7.
struct BannerGlyph {
    int16_t rows;
    const char *art[GLYPH_MAX_ROWS];
};

struct BannerPlacement {
    const BannerGlyph *glyph;
    int16_t x;
};

static const BannerGlyph GLYPH_O = {21, {
    ".....######.....",
    "...##########...",
    "..####....####..",
    ".####......####.",
    ".####......####.",
    "####........####",
    "####........####",
    "####........####",
    "####........####",
    "####........####",
    "####........####",
    "####........####",
    "####........####",
    "####........####",
    "####........####",
    "####........####",
    ".####......####.",
    ".####......####.",
    "..####....####..",
    "...##########...",
    ".....######.....",
}};

static const BannerGlyph GLYPH_R = {21, {
    "############....",
    ".#############..",
    "..####....#####.",
    "..####.....####.",
    "..####.....####.",
    "..####.....####.",
    "..####.....####.",
    "..####....#####.",
    "..############..",
    "..##########....",
    "..####..####....",
    "..####...####...",
    "..####...####...",
    "..####....####..",
    "..####....####..",
    "..####.....####.",
    "..####.....####.",
    "..####......####",
    "..####......####",
    ".######....#####",
    "########...#####",
}};

static const BannerGlyph GLYPH_X = {21, {
    "#######..#######",
    ".####......####.",
    "..####....####..",
    "..####....####..",
    "...####..####...",
    "...####..####...",
    "....########....",
    "....########....",
    ".....######.....",
    ".....######.....",
    ".....######.....",
    ".....######.....",
    "....########....",
    "....########....",
    "...####..####...",
    "...####..####...",
    "..####....####..",
    "..####....####..",
    ".####......####.",
    ".####......####.",
    "#######..#######",
}};

// The set itself, real axis across: the antenna, the period-two bulb and
// the main cardioid with its cusp.
static const BannerGlyph GLYPH_SET = {14, {
    "...........#....",
    ".........####...",
    "........######..",
    "........#######.",
    "...##..########.",
    "..####.########.",
    "#############...",
    "#############...",
    "..####.########.",
    "...##..########.",
    "........#######.",
    "........######..",
    ".........####...",
    "...........#....",
}};

static const BannerPlacement BANNER[] = {
    {&GLYPH_SET, 58}, {&GLYPH_O, 90}, {&GLYPH_R, 124}, {&GLYPH_X, 158}, {&GLYPH_SET, 190},
};

enum { CREDIT_BUFFER_BYTES = 40 };
static const char CREDIT_FIRST[] = "Explorer of the Mandelbrot set";
static const char CREDIT_SECOND[] = "in 80-bit extended precision";
// At most 38 characters, so that a line ends left of the depth gauge.
static_assert(sizeof CREDIT_FIRST <= 39 && sizeof CREDIT_SECOND <= 39);

void draw_mask_row(int16_t x, int16_t y, uint8_t mask, uint8_t colour) {
    for (int b = 7; b >= 0; --b)
        if (mask & (1u << b))
            put_pixel(x + 7 - b, y, colour);
}

static uint8_t art_mask(const char *art) {
    uint8_t mask = 0;
    for (int i = 0; i < 8; ++i)
        if (art[i] == '#')
            mask = static_cast<uint8_t>(mask | (0x80u >> i));
    return mask;
}

// Every glyph stands on the banner's baseline.
static void draw_banner_glyph(const BannerGlyph *glyph, int16_t x) {
    int16_t top = static_cast<int16_t>(BANNER_BASELINE + 1 - glyph->rows);
    for (int k = 0; k < glyph->rows; ++k) {
        int16_t y = static_cast<int16_t>(top + k);
        draw_mask_row(x, y, art_mask(glyph->art[k]), colour_frame);
        draw_mask_row(static_cast<int16_t>(x + 8), y, art_mask(glyph->art[k] + 8), colour_frame);
    }
}

[[noreturn]] static void credit_buffers_missing(void) {
    platform_close_screen();
    platform_print("Not enough memory to allocate buffer - titlenames\n");
    platform_exit(1);
}

static void draw_credits(void) {
    char *first = static_cast<char *>(far_alloc(CREDIT_BUFFER_BYTES));
    if (!first)
        credit_buffers_missing();
    char *second = static_cast<char *>(far_alloc(CREDIT_BUFFER_BYTES));
    if (!second) {
        far_free(first);
        credit_buffers_missing();
    }
    std::memcpy(first, CREDIT_FIRST, sizeof CREDIT_FIRST);
    std::memcpy(second, CREDIT_SECOND, sizeof CREDIT_SECOND);
    draw_text(270, 15, first, colour_text);
    draw_text(270, 30, second, colour_text);
    far_free(first);
    far_free(second);
}

void draw_title_screen(void) {
    fill_screen(colour_background);
    for (const BannerPlacement &placed : BANNER)
        draw_banner_glyph(placed.glyph, placed.x);
    draw_line(8, 32, 257, 32, colour_frame);
    draw_credits();
    draw_panel();
}
