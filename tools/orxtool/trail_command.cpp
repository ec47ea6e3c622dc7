// orxtool trail: a picture's journey from the overview as one image, each
// ancestor with the square its child was zoomed from and a caption, laid
// out so that the eye follows the zoom from panel to panel.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "display/palette.h"
#include "display/text.h"
#include "engine_run.h"
#include "exits.h"
#include "file_checks.h"
#include "deep_orxd.h"
#include "long_chain.h"
#include "palette_option.h"
#include "picture_png.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "png_pixels.h"
#include "printable.h"
#include "state/geometry.h"
#include "store/chain.h"
#include "store/picture_file.h"
#include "store/picture_text.h"

namespace {

const char trail_usage[] =
    "usage: orxtool trail FILE.orx|DEEP.png|DEEP.orxd OUT.png [--palette N|MAP] [--force]\n"
    "\n"
    "Draws the chain of pictures from the overview down to FILE as one image,\n"
    "three to a row, left to right and then back, so that every picture stands\n"
    "beside or below its parent. Each parent shows the square its child was\n"
    "zoomed from, joined by two lines to the child; each picture has a caption\n"
    "(name, depth, magnification against the first picture). Where a\n"
    "parent is missing or damaged the trail starts below it, with a note in the\n"
    "image and on standard error. The pictures are read from FILE's folder;\n"
    "OUT.png is never a .orx file; a deep PNG there is replaced only with --force,\n"
    "and never one that another picture in its folder names as its parent.\n"
    "\n"
    "A deep picture (a deep PNG or an .orxd of orxtool deep or the explorer)\n"
    "leads on from the .orx pictures past the end stop: its chain runs through\n"
    "the deep pictures it came from to the .orx picture the first of them was\n"
    "zoomed from. A deep picture is shown as it was made to look (its own\n"
    "palette and colouring), at 401 x 401. A parent whose square does not hold\n"
    "its child's (a picture of that name made since) stops the trail before\n"
    "anything is drawn, with exit status 1.\n";

constexpr int GAP = 16, CAPTION = 24, COLUMNS = 3, GLYPH_HEIGHT = 16;
constexpr int PANEL_WIDTH = int{PICTURE_POINTS} + GAP;
constexpr int PANEL_HEIGHT = int{PICTURE_POINTS} + CAPTION + GAP;

struct Canvas {
    int width, height;
    std::vector<uint8_t> rgb;
};

// The interface colours are the same in every palette.
const uint8_t *interface_colour(uint8_t index) {
    static uint8_t rgb[256][3];
    for (int c = 0; c < 3; ++c)
        rgb[index][c] = widen_colour(palette_table[3 * index + c]);
    return rgb[index];
}

void plot(Canvas &canvas, int x, int y, const uint8_t *rgb) {
    if (x >= 0 && y >= 0 && x < canvas.width && y < canvas.height)
        std::memcpy(&canvas.rgb[3 * (static_cast<long>(y) * canvas.width + x)], rgb, 3);
}

// The loaded picture, as the loader drew it at its screen pixels.
void paste_picture(Canvas &canvas, int left, int top, const uint8_t *map) {
    for (int y = 0; y < PICTURE_POINTS; ++y)
        for (int x = 0; x < PICTURE_POINTS; ++x)
            plot(canvas, left + x, top + y, map + 3 * headless_pixel(x + POINT_SCREEN_X, y + POINT_SCREEN_Y));
}

// Text drawn with the explorer's font on a spare strip of the screen, then
// copied where it belongs.
void paste_text(Canvas &canvas, int left, int top, const char *text, uint8_t colour) {
    platform_bar(0, 0, SCREEN_WIDTH - 1, GLYPH_HEIGHT - 1, 0);
    draw_text(0, 0, text, colour);
    for (int y = 0; y < GLYPH_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (headless_pixel(x, y) == colour)
                plot(canvas, left + x, top + y, interface_colour(colour));
}

void draw_outline(Canvas &canvas, int x0, int y0, int size, const uint8_t *rgb) {
    for (int t = 0; t <= size; ++t) {
        plot(canvas, x0 + t, y0, rgb);
        plot(canvas, x0 + t, y0 + size, rgb);
        plot(canvas, x0, y0 + t, rgb);
        plot(canvas, x0 + size, y0 + t, rgb);
    }
}

// A child's square in the points of its parent's panel: the parent's own
// points, scaled when a deep parent has another number of them.
struct PanelSquare {
    int x0, y0, size;
};

PanelSquare panel_square(const LongLink &child) {
    int last = child.parent_points - 1, shown = PICTURE_POINTS - 1;
    auto scaled = [&](int v) { return last == shown ? v : (v * shown + last / 2) / last; };
    return PanelSquare{scaled(child.origin_x), scaled(child.origin_y), scaled(child.origin_size)};
}

// The child's square on points origin ... origin + size, with a dark rim
// just outside so that it shows on bright pictures too.
void draw_square(Canvas &canvas, int left, int top, const LongLink &child) {
    PanelSquare q = panel_square(child);
    int x0 = left + q.x0, y0 = top + q.y0, size = q.size;
    draw_outline(canvas, x0 - 1, y0 - 1, size + 2, interface_colour(colour_background));
    draw_outline(canvas, x0, y0, size, interface_colour(colour_text));
}

// The panels snake: left to right, then right to left on the next row, so
// that each picture stands next to or right below its parent.
void panel_corner(int panel, int &left, int &top) {
    int row = panel / COLUMNS, column = panel % COLUMNS;
    if (row % 2 == 1)
        column = COLUMNS - 1 - column;
    left = GAP + column * PANEL_WIDTH;
    top = GAP + row * PANEL_HEIGHT;
}

void draw_line(Canvas &canvas, int x1, int y1, int x2, int y2, const uint8_t *rgb) {
    int dx = x2 > x1 ? x2 - x1 : x1 - x2, sx = x1 < x2 ? 1 : -1;
    int dy = -(y2 > y1 ? y2 - y1 : y1 - y2), sy = y1 < y2 ? 1 : -1;
    for (int err = dx + dy;;) {
        plot(canvas, x1, y1, rgb);
        if (x1 == x2 && y1 == y2)
            return;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

// Two lines from the child's square on panel `panel` to the facing corners
// of the next panel, where the child is shown whole.
void connect(Canvas &canvas, int panel, const LongLink &child) {
    int left, top, next_left, next_top;
    panel_corner(panel, left, top);
    panel_corner(panel + 1, next_left, next_top);
    PanelSquare q = panel_square(child);
    int x0 = left + q.x0, y0 = top + q.y0, size = q.size;
    int last = PICTURE_POINTS - 1;
    const uint8_t *rgb = interface_colour(colour_text);
    if (next_top > top) {         // below: bottom corners to top corners
        draw_line(canvas, x0, y0 + size, next_left, next_top, rgb);
        draw_line(canvas, x0 + size, y0 + size, next_left + last, next_top, rgb);
    } else if (next_left > left) {  // to the right
        draw_line(canvas, x0 + size, y0, next_left, next_top, rgb);
        draw_line(canvas, x0 + size, y0 + size, next_left, next_top + last, rgb);
    } else {                      // to the left
        draw_line(canvas, x0, y0, next_left + last, next_top, rgb);
        draw_line(canvas, x0, y0 + size, next_left + last, next_top + last, rgb);
    }
}

const char *why_stopped(ChainEnd end) {
    switch (end) {
    case CHAIN_MISSING: return "is missing";
    case CHAIN_DAMAGED: return "is damaged";
    case CHAIN_LOOP: return "closes a loop";
    case CHAIN_UNREADABLE: return "cannot be read";
    default: return "is one parent too many";
    }
}

void draw_note(Canvas &canvas, const LongChain &chain) {
    int left, top;
    panel_corner(0, left, top);
    std::string first = "The parent " + chain.end_name;
    std::string second = std::string(why_stopped(chain.end)) + ":";
    std::string third = "the trail starts below it.";
    paste_text(canvas, left + 16, top + 160, first.c_str(), colour_accent);
    paste_text(canvas, left + 16, top + 180, second.c_str(), colour_accent);
    paste_text(canvas, left + 16, top + 200, third.c_str(), colour_accent);
}

// A deep picture as its PNG shows it, each panel point from the nearest
// point of the PNG's grid.
bool paste_deep(Canvas &canvas, int left, int top, const LongLink &link) {
    int size = link.deep_parameters.size, last = size - 1, shown = PICTURE_POINTS - 1;
    std::vector<uint8_t> rgb;
    if (link.deep_file ? !deep_file_image(link.name.c_str(), rgb) : !load_png_rgb(link.name.c_str(), size, size, rgb)) {
        std::fprintf(stderr, "orxtool: cannot read the image of %s\n", link.name.c_str());
        return false;
    }
    for (int y = 0; y < PICTURE_POINTS; ++y)
        for (int x = 0; x < PICTURE_POINTS; ++x) {
            long sx = (static_cast<long>(x) * last + shown / 2) / shown;
            long sy = (static_cast<long>(y) * last + shown / 2) / shown;
            plot(canvas, left + x, top + y, &rgb[3 * (sy * size + sx)]);
        }
    return true;
}

// Panel `panel` shows link `k` (links run from the picture up).
bool draw_link(Canvas &canvas, const LongChain &chain, int k, int panel, const uint8_t *map) {
    const LongLink &link = chain.links[k];
    int left, top;
    panel_corner(panel, left, top);
    if (link.deep) {
        if (!paste_deep(canvas, left, top, link))
            return false;
    } else {
        platform_bar(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, 0);
        if (!engine_call(load_picture, link.name.c_str()))
            return false;
        paste_picture(canvas, left, top, map);
    }
    if (k > 0) {
        connect(canvas, panel, chain.links[k - 1]);
        draw_square(canvas, left, top, chain.links[k - 1]);
    }
    char caption[128];
    long double zoom = chain.links.back().span / link.span;
    std::snprintf(caption, sizeof caption, "%d. %s  depth %d  x %.4Lg", panel + 1, link.name.c_str(),
                  link.depth, zoom);
    paste_text(canvas, left, top + PICTURE_POINTS + 6, caption, colour_label);
    return true;
}

// FILE as a deep PNG, an .orxd or an .orx picture; EXIT_DONE or the refusal.
int check_trail_picture(const char *name) {
    if (is_deep_file_name(name)) {
        DeepFile head;
        std::string error;
        return check_readable_file(name) != EXIT_DONE         ? EXIT_FAILED
               : deep_file_read_head(name, head, error) ? EXIT_DONE
                                                        : failure(error.c_str(), "");
    }
    int status = check_picture_or_png(name);
    if (status != EXIT_DONE || !ends_with_extension(name, ".png"))
        return status;
    DeepParameters p;
    std::string problem;
    DeepTextRead read = read_deep_text(name, p, &problem);
    if (read == DEEP_TEXT_FOUND)
        return EXIT_DONE;
    if (read == DEEP_TEXT_NONE)
        return failure("not a deep picture: ", name);
    return failure((std::string(name) + ": ").c_str(), problem.c_str());
}

// The trail of a deep picture says which it is and its chain; that of an
// .orx picture carries the picture's parameters, as every PNG of one does.
bool write_trail(const char *path, const LongChain &chain, const Canvas &canvas, const char *palette) {
    const LongLink &picture = chain.links[0];
    if (!picture.deep)
        return write_picture_png(path, picture.name.c_str(), picture.header, canvas.width,
                                 canvas.height, canvas.rgb, palette);
    const PngTextEntry text[] = {{"Software", orx_software},
                                 {"ORX picture", picture.name.c_str()},
                                 {"ORX chain", picture.deep_parameters.chain.c_str()},
                                 {"ORX palette", palette}};
    return write_png_rgb(path, canvas.width, canvas.height, canvas.rgb.data(), text, 4);
}

int run_trail(int argc, char **argv) {
    bool force = take_force(argc, argv);
    PaletteChoice palette;
    default_palette(palette);
    std::vector<char *> plain;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--palette") != 0) {
            plain.push_back(argv[i]);
        } else if (i + 1 == argc || !parse_palette(argv[++i], palette)) {
            return usage_error(trail_usage, "--palette needs 1 ... 6 or a map file", "");
        }
    }
    if (plain.size() != 2)
        return usage_error(trail_usage, "trail takes a picture and an output file", "");
    if (ends_with_extension(plain[1]))
        return usage_error(trail_usage, "the output would replace a picture file: ", plain[1]);
    char path[PATH_MAX];
    if (!absolute_path(plain[1], path))
        return failure("the output path is too long", "");
    const char *name = enter_folder_of(plain[0]);
    if (name == nullptr || check_trail_picture(name) != EXIT_DONE)
        return EXIT_FAILED;
    int status = check_output(name, path, force);
    if (status != EXIT_DONE)
        return status;
    if (!start_engine())
        return EXIT_FAILED;
    fill_palette(palette);
    try {
        load_font();
    } catch (const HeadlessExit &) {
        return failure("the font orx.fnt cannot be read", "");
    }
    static LongChain chain;
    if (!read_long_chain(name, chain))
        return failure("not a readable picture file: ", name);
    if (int status = check_parents_hold(chain); status != EXIT_DONE)
        return status;
    int count = static_cast<int>(chain.links.size());
    bool cut = chain.end != CHAIN_COMPLETE;
    int panels = count + (cut ? 1 : 0);
    int columns = panels < COLUMNS ? panels : COLUMNS;
    Canvas canvas{GAP + columns * PANEL_WIDTH, GAP + (panels + COLUMNS - 1) / COLUMNS * PANEL_HEIGHT, {}};
    canvas.rgb.resize(3UL * canvas.width * canvas.height);
    for (long p = 0; p < static_cast<long>(canvas.width) * canvas.height; ++p)
        std::memcpy(&canvas.rgb[3 * p], interface_colour(colour_background), 3);
    if (cut) {
        draw_note(canvas, chain);
        std::fprintf(stderr, "orxtool: the parent %s %s: the trail starts at %s\n",
                     printable(chain.end_name.c_str()).c_str(), why_stopped(chain.end),
                     printable(chain.links.back().name.c_str()).c_str());
    }
    for (int k = count - 1, panel = cut ? 1 : 0; k >= 0; --k, ++panel)
        if (!draw_link(canvas, chain, k, panel, palette.map))
            return EXIT_FAILED;
    if (!write_trail(path, chain, canvas, palette.label))
        return cannot_write(path);
    std::printf("%s\n", path);
    return EXIT_DONE;
}

}  // namespace

const Command trail_command = {"trail", run_trail, trail_usage};
