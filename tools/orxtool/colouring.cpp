// The values are read as C decimals; each is written back as the shortest of
// 15 or 17 significant digits that reads back to it, so the PNG text names
// the colouring exactly and reads well for the usual values.
// --density auto leaves the density at 1 until it is settled from values.
#include "colouring.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "exits.h"
#include "state/geometry.h"

namespace {

constexpr double OFFSET_MAX = 1e9;

// strtod would skip blanks before the number: they are refused, as every
// other number's are.
bool parse_real(const char *text, double low, double high, bool low_open, double &value) {
    if (std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char *end = nullptr;
    value = std::strtod(text, &end);
    bool above = low_open ? value > low : value >= low;
    return end != text && *end == 0 && std::isfinite(value) && above && value <= high;
}

void shortest(double value, char *out, size_t size) {
    std::snprintf(out, size, "%.15g", value);
    if (std::strtod(out, nullptr) != value)
        std::snprintf(out, size, "%.17g", value);
}

void fill_text(ColouringChoice &choice) {
    char density[32], offset[32];
    shortest(choice.colouring.density, density, sizeof density);
    shortest(choice.colouring.offset, offset, sizeof offset);
    std::snprintf(choice.text, sizeof choice.text, "smooth, density %s%s, offset %s", density,
                  choice.automatic ? " (auto)" : "", offset);
}

}  // namespace

OptionTaken take_colouring_option(int argc, char **argv, int &i, ColouringChoice &choice,
                                  const char *usage) {
    const char *option = argv[i];
    if (std::strcmp(option, "--smooth") == 0) {
        choice.smooth = true;
        return OPTION_TAKEN;
    }
    bool density = std::strcmp(option, "--density") == 0;
    if (!density && std::strcmp(option, "--offset") != 0)
        return OPTION_NOT_MINE;
    if (i + 1 == argc) {
        usage_error(usage, option, " needs a value");
        return OPTION_BAD;
    }
    const char *value = argv[++i];
    choice.tuned = true;
    if (density && std::strcmp(value, "auto") == 0) {
        choice.automatic = true;
        choice.colouring.density = 1.0;
        return OPTION_TAKEN;
    }
    choice.automatic = choice.automatic && !density;
    if (density && !parse_real(value, 0, SMOOTH_DENSITY_MAX, true, choice.colouring.density)) {
        usage_error(usage, "--density must be auto or a number above 0 and at most 1e6: ", value);
        return OPTION_BAD;
    }
    if (!density && !parse_real(value, -OFFSET_MAX, OFFSET_MAX, false, choice.colouring.offset)) {
        usage_error(usage, "--offset must be a number from -1e9 to 1e9: ", value);
        return OPTION_BAD;
    }
    return OPTION_TAKEN;
}

int finish_colouring(ColouringChoice &choice, const char *usage) {
    if (choice.tuned && !choice.smooth)
        return usage_error(usage, "--density and --offset go with --smooth", "");
    fill_text(choice);
    return EXIT_DONE;
}

void settle_density(ColouringChoice &choice, const double *values, size_t n) {
    if (choice.automatic)
        settle_density_to(choice, auto_density(values, n));
}

void settle_density_to(ColouringChoice &choice, double density) {
    choice.colouring.density = density;
    fill_text(choice);
}

void settle_square_density(ColouringChoice &choice, const RenderSquare &square) {
    if (!choice.automatic)
        return;
    std::vector<double> values;
    square_values(square, PICTURE_POINTS, values);
    settle_density(choice, values.data(), values.size());
}

const SmoothColouring *smooth_colouring(const ColouringChoice &choice) {
    return choice.smooth ? &choice.colouring : nullptr;
}

const char *colouring_text(const ColouringChoice &choice) {
    return choice.smooth ? choice.text : nullptr;
}
