// Smooth colour of the shown picture. A deep picture keeps its colouring in
// its file's fields (the seam holds them); an .orx picture's values are
// rendered once through the deep render (which iterates such spacings
// directly, in 80-bit) and kept here with the name they belong to, so that
// another picture never shows them.
#include "ui/smooth_view.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/smooth_colour.h"
#include "platform/platform.h"
#include "state/geometry.h"
#include "state/state.h"
#include "ui/deep_compute.h"
#include "ui/shown_picture.h"

namespace {

constexpr double DENSITY_STEP = 1.5;

// The .orx picture's values and colouring; written only here.
std::vector<double> orx_values;
char orx_values_of[NAME_SIZE];
bool orx_smooth = false;
double orx_density = 1;

bool orx_values_current(void) {
    return !orx_values.empty() && std::strncmp(orx_values_of, current_name, NAME_SIZE) == 0;
}

bool smooth_on(void) {
    return shown_is_deep() ? shown_deep_file().smooth : orx_smooth && orx_values_current();
}

double density_in_force(void) { return shown_is_deep() ? shown_deep_file().density : orx_density; }

uint8_t entry_of(double value, double density) {
    if (value < 0)
        return 0;
    long entry = std::lround(smooth_entry(value, SmoothColouring{density, 0}));
    return static_cast<uint8_t>(entry < 1 ? 1 : entry > 250 ? 250 : entry);
}

void draw_orx_values(void) {
    for (int y = 0; y < PICTURE_POINTS; ++y)
        for (int x = 0; x < PICTURE_POINTS; ++x)
            put_pixel(x + POINT_SCREEN_X, y + POINT_SCREEN_Y,
                      entry_of(orx_values[static_cast<size_t>(y) * PICTURE_POINTS + x], orx_density));
}

// The inside points get no value: as no_escape, left out of the density.
std::vector<double> deep_values(void) {
    const DeepFile &file = shown_deep_file();
    std::vector<double> values(file.smooth_values.size());
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = file.counts[i] == file.depth + 1 ? -1.0 : file.smooth_values[i];
    return values;
}

bool compute_orx_values(void) {
    DeepSquare square;
    shown_square(square);
    DeepPicture picture;
    std::string why;
    if (compute_deep_picture(square, current_name, false, false, picture, why) != DEEP_COMPUTED)
        return false;
    orx_values.assign(picture.smooth.size(), -1.0);
    for (size_t i = 0; i < orx_values.size(); ++i)
        if (picture.counts[i] != picture.depth + 1)
            orx_values[i] = picture.smooth[i];
    std::memcpy(orx_values_of, current_name, NAME_SIZE);
    orx_density = auto_density(orx_values.data(), orx_values.size());
    return true;
}

void toggle_deep(void) {
    const DeepFile &file = shown_deep_file();
    if (file.smooth_values.empty())
        return;
    if (file.smooth) {
        set_shown_colouring(false, file.density, file.offset);
    } else {
        std::vector<double> values = deep_values();
        set_shown_colouring(true, auto_density(values.data(), values.size()), 0);
    }
    redraw_shown_picture();
}

void toggle_orx(void) {
    if (orx_smooth && orx_values_current()) {
        orx_smooth = false;
        redraw_shown_picture();
        return;
    }
    if (!orx_values_current() && !compute_orx_values())
        return;
    orx_smooth = true;
    draw_orx_values();
}

}  // namespace

void toggle_smooth_colour(void) {
    if (shown_is_deep())
        toggle_deep();
    else
        toggle_orx();
}

void change_smooth_density(bool denser) {
    if (!smooth_on())
        return;
    double density = density_in_force() * (denser ? DENSITY_STEP : 1 / DENSITY_STEP);
    if (density > SMOOTH_DENSITY_MAX)
        density = SMOOTH_DENSITY_MAX;
    if (shown_is_deep()) {
        set_shown_colouring(true, density, shown_deep_file().offset);
        redraw_shown_picture();
    } else {
        orx_density = density;
        draw_orx_values();
    }
}

std::string smooth_colour_text(void) {
    if (!smooth_on())
        return "";
    // Three digits, and whole numbers from 1,000 up, never "1.94e+03".
    double density = density_in_force();
    char number[32], text[112];
    std::snprintf(number, sizeof number, "%.*g", density >= 1000 ? 7 : 3, density >= 1000 ? std::round(density) : density);
    std::snprintf(text, sizeof text, "smooth colour, density %s (+ denser, - sparser, S counts)", number);
    return text;
}

void smooth_view_reset(void) {
    orx_values.clear();
    std::memset(orx_values_of, 0, sizeof orx_values_of);
    orx_smooth = false;
    orx_density = 1;
}
