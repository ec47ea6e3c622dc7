// The head's fields map one to one on a deep PNG's chunks, but for the
// palette (a number here, a number or a map file there) and the colouring
// (flags and two numbers here, a sentence there).
#include "deep_orxd.h"

#include <cstdio>

#include "deep_output.h"
#include "palette_option.h"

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
    for (float &v : file.smooth_values)
        v = v > 0 ? v : 0;
    file.unsettled = grid.doubtful;
}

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
    grid.depth = file.depth;
    grid.counts = file.counts;
    grid.smooth.assign(file.smooth_values.begin(), file.smooth_values.end());
    if (grid.smooth.empty())
        grid.smooth.assign(file.counts.size(), 0.0);
}

void colour_deep_file(const DeepFile &file, const uint8_t *map, const SmoothColouring *smooth,
                      std::vector<uint8_t> &rgb) {
    static DeepPicture grid;
    grid_of_deep_file(file, grid);
    colour_counts(grid, 1, map, smooth, rgb);
}

bool deep_file_image(const char *name, std::vector<uint8_t> &rgb) {
    static DeepFile file;
    std::string error;
    if (!deep_file_read(name, file, error)) {
        std::fprintf(stderr, "orxtool: %s\n", error.c_str());
        return false;
    }
    PaletteChoice palette;
    palette.number = file.palette;
    fill_palette(palette);
    ColouringChoice colouring = colouring_of_deep_file(file);
    colour_deep_file(file, palette.map, smooth_colouring(colouring), rgb);
    return true;
}
