// The key-frame arithmetic and the composition of keyframes.h. A pixel is
// taken as the small square around its point, one pixel spacing wide, so
// that a frame pixel covers a whole number of key pixels and fractions of
// the ones at its border; each key pixel counts by the area it shares.
#include "keyframes.h"

#include <cmath>
#include <vector>

namespace {

const long double LN2 = 0.693147180559945309417232121458176568L;
// A last halving shorter than this (in halvings) is merged.
const long double SHORT_LAST = 0.01L;
// The inner key fades in over this share of the frame's side at first,
// narrowing with the square root of what is left of the pair, so that it
// still spans several pixels late in the pair and none at its end.
const double FEATHER = 0.125;

// The key pixels one frame pixel covers along one axis, with their shares.
struct Taps {
    int first;
    std::vector<double> share;
};

Taps taps_of(double centre, double width) {
    double low = centre - width / 2, high = centre + width / 2;
    Taps taps;
    taps.first = static_cast<int>(std::floor(low + 0.5));
    int last = static_cast<int>(std::floor(high + 0.5));
    for (int a = taps.first; a <= last; ++a) {
        double from = std::fmax(low, a - 0.5), to = std::fmin(high, a + 0.5);
        taps.share.push_back(to > from ? (to - from) / width : 0.0);
    }
    return taps;
}

int clamp_index(int a, int size) { return a < 0 ? 0 : a >= size ? size - 1 : a; }

// The area average of one key over the frame pixel with taps x and y.
void average(const KeyImage &key, const Taps &x, const Taps &y, double out[3]) {
    out[0] = out[1] = out[2] = 0;
    for (size_t b = 0; b < y.share.size(); ++b) {
        const uint8_t *row = key.rgb + 3L * key.size * clamp_index(y.first + static_cast<int>(b), key.size);
        for (size_t a = 0; a < x.share.size(); ++a) {
            const uint8_t *p = row + 3 * clamp_index(x.first + static_cast<int>(a), key.size);
            double w = x.share[a] * y.share[b];
            for (int c = 0; c < 3; ++c)
                out[c] += w * p[c];
        }
    }
}

std::vector<Taps> axis_taps(double origin, double scale, int frame_size) {
    std::vector<Taps> taps;
    for (int i = 0; i < frame_size; ++i)
        taps.push_back(taps_of(origin + i * scale, scale));
    return taps;
}

// How far (in frame pixels) pixel i lies inside the inner key along one
// axis: to the nearer border of the key's pixels.
double inside_by(double origin, double scale, int i, int key_size) {
    double u = origin + i * scale;
    double to_low = (u + 0.5) / scale, to_high = (key_size - 0.5 - u) / scale;
    return to_low < to_high ? to_low : to_high;
}

double smoothstep(double x) {
    x = x < 0 ? 0 : x > 1 ? 1 : x;
    return x * x * (3 - 2 * x);
}

}  // namespace

long key_count(long double log_first, long double log_last) {
    long double halvings = (log_first - log_last) / LN2;
    long whole = static_cast<long>(std::ceil(halvings - SHORT_LAST));
    return (whole < 1 ? 1 : whole) + 1;
}

long double key_log_span(long key, long count, long double log_first, long double log_last) {
    if (key >= count - 1)
        return log_last;
    return log_first - static_cast<long double>(key) * LN2;
}

KeyPair keys_around(long double log_frame, long count, long double log_first, long double log_last) {
    long outer = static_cast<long>(std::floor((log_first - log_frame) / LN2));
    outer = outer < 0 ? 0 : outer > count - 2 ? count - 2 : outer;
    long double a = key_log_span(outer, count, log_first, log_last);
    long double b = key_log_span(outer + 1, count, log_first, log_last);
    // A path that does not zoom (one picture) stays at its first key.
    double along = a > b ? static_cast<double>((a - log_frame) / (a - b)) : 0.0;
    return KeyPair{outer, along < 0 ? 0.0 : along > 1 ? 1.0 : along};
}

PixelMap map_square(const RenderSquare &frame, int frame_size, const RenderSquare &key, int key_size) {
    long double frame_step = frame.span / static_cast<long double>(frame_size - 1);
    long double key_step = key.span / static_cast<long double>(key_size - 1);
    return PixelMap{static_cast<double>((frame.left - key.left) / key_step),
                    static_cast<double>((key.top - frame.top) / key_step),
                    static_cast<double>(frame_step / key_step)};
}

void compose_frame(const RenderSquare &frame, int size, const KeyImage &outer, const KeyImage &inner,
                   double along, uint8_t *rgb) {
    compose_rows(frame, size, outer, inner, along, 0, size, rgb);
}

void compose_rows(const RenderSquare &frame, int size, const KeyImage &outer, const KeyImage &inner,
                  double along, int first_row, int rows, uint8_t *rgb) {
    compose_mapped_rows(map_square(frame, size, outer.square, outer.size),
                        map_square(frame, size, inner.square, inner.size), size, outer, inner, along,
                        first_row, rows, rgb);
}

void compose_mapped_rows(const PixelMap &mo, const PixelMap &mi, int size, const KeyImage &outer,
                         const KeyImage &inner, double along, int first_row, int rows, uint8_t *rgb) {
    std::vector<Taps> ox = axis_taps(mo.u0, mo.scale, size);
    std::vector<Taps> ix = axis_taps(mi.u0, mi.scale, size);
    double feather = FEATHER * size * std::sqrt(1 - along);
    for (int j = first_row; j < first_row + rows; ++j) {
        Taps oy = taps_of(mo.v0 + j * mo.scale, mo.scale);
        Taps iy = taps_of(mi.v0 + j * mi.scale, mi.scale);
        double inside_y = inside_by(mi.v0, mi.scale, j, inner.size);
        for (int i = 0; i < size; ++i) {
            double inside = std::fmin(inside_y, inside_by(mi.u0, mi.scale, i, inner.size));
            double weight = 0;
            if (inside > 0 && along > 0)
                weight = along * (feather > 0 ? smoothstep(inside / feather) : 1.0);
            double a[3], b[3] = {0, 0, 0};
            average(outer, ox[i], oy, a);
            if (weight > 0)
                average(inner, ix[i], iy, b);
            uint8_t *out = rgb + 3L * (static_cast<long>(j) * size + i);
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>(std::lround((1 - weight) * a[c] + weight * b[c]));
        }
    }
}
