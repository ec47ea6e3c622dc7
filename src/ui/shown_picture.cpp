// The shown picture's two answers: for an .orx picture the header and the
// record pool, as every command has always read them; for a deep picture
// the .orxd file held in memory, its numbers worked out in MPFR from its
// exact decimals. Every question is answered here and nowhere else.
#include "ui/shown_picture.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "deep/child_square.h"
#include "deep/grid_point.h"
#include "display/panel.h"
#include "display/smooth_colour.h"
#include "platform/platform.h"
#include "state/geometry.h"
#include "state/state.h"
#include "store/picture_file.h"
#include "ui/crosshair.h"
#include "ui/point_text.h"
#include "ui/status.h"

namespace {

// Which answer the questions get, and the deep picture's file; written
// only by the show and load calls below and the reset.
bool deep_shown = false;
// Empty while an .orx picture is shown. Pointers and references into it, as shown_smooth_values
// and shown_deep_file hand out, see its contents replaced by the next show call.
DeepFile deep_file;

DeepSquare deep_square_of(const DeepFile &file) {
    return DeepSquare{file.re, file.im, file.span, file.depth, file.precision};
}

DeepParameters parameters_of(const DeepFile &file) {
    DeepParameters p;
    p.square = deep_square_of(file);
    p.size = file.size;
    return p;
}

// The colour of one point as the file's colouring says.
uint8_t deep_colour(const DeepFile &file, size_t i) {
    int32_t count = file.counts[i];
    // A count one above the depth marks a point that never escaped: at depth 1000 that is 1001,
    // drawn in entry 0.
    if (count == file.depth + 1)
        return 0;
    // Without exactly one smooth value per count, the index below could run past the end, so the
    // counts' colours are used instead.
    if (!file.smooth || file.smooth_values.size() != file.counts.size())
        return static_cast<uint8_t>(colour_of_count(count, file.depth));
    SmoothColouring colouring{file.density, file.offset};
    long entry = std::lround(smooth_entry(file.smooth_values[i], colouring));
    // Entry 0 stays reserved for the inside points, so escaped ones are held to 1 ... 250: -3
    // becomes 1, 260 becomes 250.
    return static_cast<uint8_t>(entry < 1 ? 1 : entry > 250 ? 250 : entry);
}

// The counts lie row by row, so point (2, 1) of a 401-point grid is element 403. The file must
// already have the window's size.
void draw_deep(const DeepFile &file) {
    for (int y = 0; y < PICTURE_POINTS; ++y)
        for (int x = 0; x < PICTURE_POINTS; ++x)
            put_pixel(x + POINT_SCREEN_X, y + POINT_SCREEN_Y,
                      deep_colour(file, static_cast<size_t>(y) * PICTURE_POINTS + x));
}

}  // namespace

bool read_window_deep_file(const char *name, DeepFile &file, std::string &why) {
    if (!deep_file_read(name, file, why))
        return false;
    // draw_deep and shown_count use PICTURE_POINTS as the row length, so a grid of another size
    // would be read at the wrong places. The file is already filled when this refuses it, which is
    // why the loaders below read into a local one.
    if (file.size != PICTURE_POINTS) {
        why = std::string(name) + " is " + std::to_string(file.size) + " points a side; the window shows " +
              std::to_string(PICTURE_POINTS);
        return false;
    }
    return true;
}

namespace {

void name_current(const char *name) {
    // The name must not point into current_name, which is cleared before the copy. Copying one
    // byte less than the field keeps a terminating zero, and a longer name is cut.
    std::memset(current_name, 0, NAME_SIZE);
    std::strncpy(current_name, name, NAME_SIZE - 1);
}

}  // namespace

void show_orx_picture(void) {
    deep_shown = false;
    deep_file = DeepFile();
}

// Takes the file over from the caller. The move comes first because the drawing reads the held
// copy.
void show_deep_picture(DeepFile &&file, const char *name) {
    deep_file = std::move(file);
    deep_shown = true;
    name_current(name);
    draw_deep(deep_file);
}

bool load_shown_picture(const char *name, std::string &why) {
    if (!is_deep_file_name(name)) {
        // The switch to .orx answers follows the load, so the questions turn to the header and
        // pool only once these hold the new picture.
        load_picture(name);
        show_orx_picture();
        return true;
    }
    DeepFile file;
    if (!read_window_deep_file(name, file, why))
        return false;
    show_deep_picture(std::move(file), name);
    return true;
}

bool load_shown_parent(const char *name) {
    if (!is_deep_file_name(name)) {
        // Anything but 0 is a failure, and returning here leaves a deep picture shown as it was.
        if (load_parent_picture(name) != 0)
            return false;
        show_orx_picture();
        return true;
    }
    DeepFile file;
    std::string why;
    if (!read_window_deep_file(name, file, why))
        return false;
    show_deep_picture(std::move(file), name);
    return true;
}

// A deep picture is drawn from memory, but an .orx one is loaded again by name, so current_name
// must still name the shown picture.
void redraw_shown_picture(void) {
    if (deep_shown)
        draw_deep(deep_file);
    else
        load_picture(current_name);
}

// A deep picture's values stay in deep_file, so only an .orx picture needs its header read back.
bool reread_shown_picture(void) { return deep_shown || read_picture_header(current_name) == 0; }

void shown_picture_reset(void) { show_orx_picture(); }

bool shown_is_deep(void) { return deep_shown; }

// The deep branch checks no range: x and y must lie within the grid.
bool shown_count(int16_t x, int16_t y, int32_t *count) {
    if (deep_shown) {
        *count = deep_file.counts[static_cast<size_t>(y) * PICTURE_POINTS + x];
        return true;
    }
    int16_t stored = 0;
    if (!stored_count(x, y, &stored))
        return false;
    *count = stored;
    return true;
}

int32_t shown_depth(void) { return deep_shown ? deep_file.depth : picture_header.depth; }

std::string shown_parent(void) {
    if (deep_shown)
        return deep_file.parent;
    // The length is bounded because a parent name may fill the whole field without a terminating
    // zero.
    return std::string(picture_header.parent_name, strnlen(picture_header.parent_name, NAME_SIZE));
}

// The .orx header holds the side negated: a stored -40 is answered as 40.
void shown_origin(int *x0, int *y0, int *side) {
    *x0 = deep_shown ? deep_file.origin_x : picture_header.origin_x;
    *y0 = deep_shown ? deep_file.origin_y : picture_header.origin_y;
    *side = deep_shown ? deep_file.origin_size : -picture_header.origin_size;
}

long shown_level(void) {
    if (!deep_shown)
        return decimal_exponent(picture_header.step);
    long exponent = grid_spacing_exponent(deep_square_of(deep_file), deep_file.size);
    return exponent < 0 ? -exponent : exponent;
}

std::string shown_spacing(void) {
    if (deep_shown)
        return grid_spacing_text(deep_square_of(deep_file), deep_file.size);
    char text[32];
    std::snprintf(text, sizeof text, "%.3Lg", picture_header.step);
    return text;
}

std::string shown_point_text(int16_t x, int16_t y) {
    if (!deep_shown) {
        // The step sets the decimals for both coordinates: at 0.00625, point_decimal writes four
        // places.
        long double step = picture_header.step;
        return complex_text(point_decimal(point_re(x), step), point_decimal(point_im(y), step));
    }
    std::string re, im;
    grid_point_decimals(deep_square_of(deep_file), deep_file.size, x, y, re, im);
    return grid_point_title(re, im, GridPlace{deep_file.re, deep_file.im, deep_file.span, deep_file.size, x, y});
}

void shown_child_square(int x0, int y0, int side, int32_t depth, int size, DeepSquare &square) {
    if (deep_shown)
        child_of_deep(parameters_of(deep_file), x0, y0, side, depth, size, square);
    else
        child_of_picture(picture_header, x0, y0, side, depth, size, square);
}

void shown_square(DeepSquare &square) {
    if (deep_shown) {
        square = deep_square_of(deep_file);
        return;
    }
    // The whole picture is taken as a child of itself from point (0, 0): 401 points span 400
    // spacings.
    child_of_picture(picture_header, 0, 0, PICTURE_SIDE, picture_header.depth, PICTURE_POINTS, square);
}

const float *shown_smooth_values(void) {
    return deep_shown && !deep_file.smooth_values.empty() ? deep_file.smooth_values.data() : nullptr;
}

const DeepFile &shown_deep_file(void) { return deep_file; }

// Changes only the file in memory and draws nothing; the smooth colour code calls
// redraw_shown_picture afterwards.
void set_shown_colouring(bool smooth, double density, double offset) {
    deep_file.smooth = smooth;
    deep_file.density = density;
    deep_file.offset = offset;
}

void show_shown_info(void) {
    if (deep_shown)
        show_deep_info(current_name, deep_file);
    else
        show_picture_info(current_name);
}

void show_deep_info(const char *file_name, const DeepFile &head) {
    long exponent = grid_spacing_exponent(deep_square_of(head), head.size);
    show_deep_picture_info(file_name, head.parent.c_str(), exponent < 0 ? -exponent : exponent, head.depth);
}
