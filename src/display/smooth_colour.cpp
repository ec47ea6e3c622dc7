// The fold is the continuous form of the count rule: a remainder r of
// 0 ... 249 climbs entries 1 ... 250, 249 ... 498 falls back to 1, and the
// rest of the 500 stays at 1, so whole places give the count rule's entries.
// The automatic density takes its percentiles by nth_element on a copy:
// exact ranks, so the order the values come in changes nothing.
#include "display/smooth_colour.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double FOLD = 500.0;
constexpr double TOP = 249.0;     // where the climb turns
constexpr double BOTTOM = 498.0;  // where the fall ends

constexpr double LOW_PERCENTILE = 0.05;
constexpr double HIGH_PERCENTILE = 0.95;

// The value at rank q (0 ... 1) of the sorted values, nearest below.
double percentile(std::vector<double> &values, double q) {
    auto at = values.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

}  // namespace

double smooth_entry(double value, const SmoothColouring &colouring) {
    double r = std::fmod(value * colouring.density + colouring.offset, FOLD);
    if (r < 0)
        r += FOLD;
    if (!(r < FOLD))  // a remainder that rounded up to the fold, or NaN
        r = 0;
    if (r <= TOP)
        return r + 1.0;
    if (r <= BOTTOM)
        return FOLD - 1.0 - r;
    return 1.0;
}

void smooth_colour(double value, const SmoothColouring &colouring,
                   const uint8_t map[COLOUR_MAP_BYTES], uint8_t rgb[3]) {
    if (value < 0) {
        for (int c = 0; c < 3; ++c)
            rgb[c] = map[c];
        return;
    }
    double entry = smooth_entry(value, colouring);
    int low = static_cast<int>(entry);
    double fraction = entry - low;
    int high = low < 250 ? low + 1 : low;
    for (int c = 0; c < 3; ++c) {
        double mixed = map[3 * low + c] + fraction * (map[3 * high + c] - map[3 * low + c]);
        rgb[c] = static_cast<uint8_t>(std::lround(mixed));
    }
}

double auto_density(const double *values, size_t n) {
    std::vector<double> escaped;
    escaped.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (values[i] >= 0 && std::isfinite(values[i]))
            escaped.push_back(values[i]);
    if (escaped.size() < 2)
        return 1.0;
    double spread = percentile(escaped, HIGH_PERCENTILE) - percentile(escaped, LOW_PERCENTILE);
    if (!(spread > 0))
        return 1.0;
    return std::min(AUTO_TURNS * FOLD / spread, SMOOTH_DENSITY_MAX);
}
