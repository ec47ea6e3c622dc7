// The head's fields map one to one on a deep PNG's chunks, but for the
// palette (a number here, a number or a map file there) and the colouring
// (flags and two numbers here, a sentence there).
#include "deep_orxd.h"

#include <mpfr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "deep/decimal.h"
#include "deep/mpfr_value.h"
#include "deep_output.h"
#include "exits.h"
#include "file_checks.h"
#include "long_chain.h"
#include "printable.h"
#include "palette_option.h"

// Resets p first, so nothing from an earlier square survives. The palette number and the colouring
// become text here, which is why deep_file_of, going the other way, takes both as separate
// arguments instead of parsing them back out of p.
void parameters_of_deep_file(const DeepFile &file, const char *name, DeepParameters &p) {
    p = DeepParameters{};
    p.square = DeepSquare{file.re, file.im, file.span, file.depth, file.precision};
    p.size = file.size;
    p.name = name;
    p.parent = file.parent;
    p.origin_x = file.origin_x, p.origin_y = file.origin_y, p.origin_size = file.origin_size;
    p.palette = std::to_string(file.palette);
    ColouringChoice choice = colouring_of_deep_file(file);
    p.colouring = choice.smooth ? choice.text : "counts";
}

void deep_file_of(const DeepParameters &p, const DeepPicture &grid, int palette,
                  const ColouringChoice &colouring, DeepFile &file) {
    file = DeepFile{};
    file.re = p.square.re, file.im = p.square.im, file.span = p.square.span;
    file.precision = p.square.precision;
    file.size = p.size;
    file.depth = p.square.depth;
    file.parent = p.parent;
    file.origin_x = p.origin_x, file.origin_y = p.origin_y, file.origin_size = p.origin_size;
    file.palette = palette;
    file.smooth = colouring.smooth;
    file.density = colouring.colouring.density;
    file.offset = colouring.colouring.offset;
    file.counts = grid.counts;
    file.smooth_values.assign(grid.smooth.begin(), grid.smooth.end());
    // The test is written so that NaN fails it too: -1.5 and NaN both become 0, while 3.25 stays.
    // Points inside lose nothing by this, because colouring recognises them by a count above depth
    // and not by their smooth value.
    for (float &v : file.smooth_values)
        v = v > 0 ? v : 0;
    file.unsettled = grid.doubtful;
}

// Density and offset must be set before finish_colouring, since callers use the choice it leaves,
// both its text and what smooth_colouring makes of it.
ColouringChoice colouring_of_deep_file(const DeepFile &file) {
    ColouringChoice choice;
    choice.smooth = file.smooth;
    choice.colouring.density = file.density;
    choice.colouring.offset = file.offset;
    finish_colouring(choice, "");
    return choice;
}

void grid_of_deep_file(const DeepFile &file, DeepPicture &grid) {
    grid = DeepPicture{};
    grid.size = file.size;
    grid.first_row = 0;
    grid.rows = file.size;  // every row held, as a render without bands holds them
    grid.depth = file.depth;
    grid.counts = file.counts;
    grid.smooth.assign(file.smooth_values.begin(), file.smooth_values.end());
    // A file without smooth values gets one zero for each count, so that sample_colour can index
    // grid.smooth at the same place as grid.counts. A 3 x 3 file gets nine.
    if (grid.smooth.empty())
        grid.smooth.assign(file.counts.size(), 0.0);
}

void colour_deep_file(const DeepFile &file, const uint8_t *map, const SmoothColouring *smooth,
                      std::vector<uint8_t> &rgb) {
    // One grid is shared by all calls, so two calls must not run at the same time.
    // grid_of_deep_file resets it each time.
    static DeepPicture grid;
    grid_of_deep_file(file, grid);
    colour_counts(grid, 1, map, smooth, rgb);
}

// On failure rgb is left as it was, because nothing touches it before the file has been read.
bool deep_file_image(const char *name, std::vector<uint8_t> &rgb) {
    static DeepFile file;
    std::string error;
    if (!deep_file_read(name, file, error)) {
        std::fprintf(stderr, "orxtool: %s\n", error.c_str());
        return false;
    }
    PaletteChoice palette;
    palette.number = file.palette;
    fill_palette(palette);  // a built-in palette: number alone says it
    ColouringChoice colouring = colouring_of_deep_file(file);
    colour_deep_file(file, palette.map, smooth_colouring(colouring), rgb);
    return true;
}

namespace {

// The spacing span / (size - 1) to four digits, and its decimal exponent as
// the resolution level counts it (1003 for 1e-1003).
std::string spacing_text(const DeepFile &file) {
    // MPFR at the file's own precision is needed because a span such as 1e-1000 lies far below the
    // smallest double and would become zero.
    Mpfr spacing(file.precision);
    decimal_to_mpfr(file.span.c_str(), spacing);
    // A row of size points has size - 1 gaps: a span of 2 over 1001 points gives 2/1000, printed
    // as 2.000e-03.
    mpfr_div_ui(spacing, spacing, static_cast<unsigned long>(file.size - 1), MPFR_RNDN);
    char text[96];
    // The cast is needed because a variadic call does not convert the wrapper to the pointer that
    // %Re expects.
    mpfr_snprintf(text, sizeof text, "%.3Re", static_cast<mpfr_srcptr>(spacing));
    const char *e = std::strchr(text, 'e');
    // For 2.000e-03 strtol reads -3 and the level is shown as 3, without its sign. An infinite or
    // NaN value prints without an e and gives 0.
    long exponent = e != nullptr ? std::strtol(e + 1, nullptr, 10) : 0;
    return std::string(text) + "  (resolution level " + std::to_string(exponent < 0 ? -exponent : exponent) + ")";
}

void print_points(const DeepFile &file) {
    // Both iterators are dereferenced below, so the file must hold at least one count.
    auto [low, high] = std::minmax_element(file.counts.begin(), file.counts.end());
    // A point that never escaped is stored as depth + 1: with depth 5000 it is 5001, which then
    // also shows as the highest count.
    long inside = std::count(file.counts.begin(), file.counts.end(), file.depth + 1);
    std::printf("counts       %d ... %d, %ld points inside (count %d)\n", *low, *high, inside, file.depth + 1);
    std::printf("smooth       %s\n", file.smooth_values.empty() ? "no values stored" : "a value for every point");
    if (file.unsettled.empty())
        std::printf("unsettled    no flags stored\n");
    else
        std::printf("unsettled    %ld points\n", static_cast<long>(std::count(file.unsettled.begin(), file.unsettled.end(), 1)));
}

}  // namespace

int deep_file_info(const char *name) {
    static DeepFile file;
    std::string error;
    if (check_readable_file(name) != EXIT_DONE)
        return EXIT_FAILED;
    // The whole file is read before the first line is printed, so a bad file leaves no partial
    // listing on standard output.
    if (!deep_file_read(name, file, error))
        return failure(error.c_str(), "");
    ColouringChoice colouring = colouring_of_deep_file(file);
    std::printf("file         %s\n", printable(name).c_str());
    std::printf("re           %s\n", file.re.c_str());
    std::printf("im           %s\n", file.im.c_str());
    std::printf("span         %s\n", file.span.c_str());
    std::printf("spacing      %s\n", spacing_text(file).c_str());
    std::printf("precision    %ld bits\n", file.precision);
    std::printf("size         %d x %d points\n", file.size, file.size);
    std::printf("depth        %d\n", file.depth);
    std::printf("origin       x %d, y %d, side %d points\n", file.origin_x, file.origin_y, file.origin_size);
    // The temporary string from printable lives until the end of this statement, long enough for
    // printf; a pointer kept beyond it would dangle.
    std::printf("parent       %s\n", file.parent.empty() ? "(none: a square given by its numbers)"
                                                       : printable(file.parent.c_str()).c_str());
    // The chain is looked up from the file's name, as the head gives only the immediate parent.
    std::printf("chain        %s\n", printable(long_chain_text(name).c_str()).c_str());
    std::printf("palette      %d\n", file.palette);
    std::printf("colouring    %s\n", colouring.smooth ? colouring.text : "counts");
    std::printf("file size    %ld bytes\n", file_size(name));
    print_points(file);
    return EXIT_DONE;
}
