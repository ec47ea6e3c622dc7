// Between two deep keys the centre moves in proportion to the span, as left
// and top do between two .orx pictures, worked out in MPFR at 64 bits more
// than either key holds; the span is the exponential of the even logarithm
// and needs no more than 80 bits. Each deep frame is then settled at the
// precision its grid needs, as orxtool deep settles a square.
#include "movie_deep.h"

#include <mpfr.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "deep/decimal.h"
#include "deep/deep_text.h"
#include "deep_output.h"
#include "exits.h"
#include "file_checks.h"
#include "movie_frames.h"
#include "platform/platform.h"
#include "progress.h"
#include "render.h"
#include "render_settings.h"

namespace {

enum { EDGE_BITS = 256, NAME_BYTES = 32 };

// The square of an 80-bit picture by its centre: left + span / 2 and
// top - span / 2, exact in EDGE_BITS for any square above the end stop.
DeepSquare square_of(const Square &s) {
    mpfr_t half, value;
    mpfr_inits2(EDGE_BITS, half, value, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_ld(half, s.span, MPFR_RNDN);
    mpfr_div_2ui(half, half, 1, MPFR_RNDN);
    DeepSquare d;
    mpfr_set_ld(value, s.left, MPFR_RNDN);
    mpfr_add(value, value, half, MPFR_RNDN);
    d.re = mpfr_to_decimal(value);
    mpfr_set_ld(value, s.top, MPFR_RNDN);
    mpfr_sub(value, value, half, MPFR_RNDN);
    d.im = mpfr_to_decimal(value);
    mpfr_set_ld(value, s.span, MPFR_RNDN);
    d.span = mpfr_to_decimal(value);
    d.depth = s.depth;
    d.precision = 0;
    mpfr_clears(half, value, static_cast<mpfr_ptr>(nullptr));
    return d;
}

// Whether the square b lies inside a: |centre b - centre a| + span b / 2 at
// most span a / 2 in each coordinate, give or take 2^-10 of a's span (under
// half a point of a 401-point grid) for the rounding of an 80-bit picture's
// edges. Worked out at 64 bits below b's span.
bool inside(const DeepKey &a, const DeepKey &b) {
    long bits = 64 + std::max(0, -std::ilogb(b.span)) + 8;
    mpfr_t d, e, room;
    mpfr_inits2(bits, d, e, room, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_ld(room, a.span - b.span, MPFR_RNDN);
    mpfr_div_2ui(room, room, 1, MPFR_RNDN);
    mpfr_set_ld(e, a.span, MPFR_RNDN);
    mpfr_div_2ui(e, e, 10, MPFR_RNDN);
    mpfr_add(room, room, e, MPFR_RNDN);
    bool in = true;
    for (int k = 0; k < 2; ++k) {
        decimal_to_mpfr((k == 0 ? a.square.re : a.square.im).c_str(), d);
        decimal_to_mpfr((k == 0 ? b.square.re : b.square.im).c_str(), e);
        mpfr_sub(d, e, d, MPFR_RNDN);
        in = in && mpfr_cmpabs(d, room) <= 0;
    }
    mpfr_clears(d, e, room, static_cast<mpfr_ptr>(nullptr));
    return in;
}

bool add_key(DeepPath &path, const DeepSquare &square, std::string &why) {
    DeepKey key{square, std::strtold(square.span.c_str(), nullptr), 0};
    if (!is_decimal(square.re.c_str()) || !is_decimal(square.im.c_str()) || !(key.span > 0)) {
        why = "a square of the path is none: " + square.re + " " + square.im + " " + square.span;
        return false;
    }
    key.log_span = std::log(key.span);
    if (!path.keys.empty() && !(key.log_span < path.keys.back().log_span)) {
        why = "each square of the path must be smaller than the one before: " + square.span;
        return false;
    }
    if (!path.keys.empty() && !inside(path.keys.back(), key)) {
        const DeepSquare &a = path.keys.back().square;
        why = "the square " + square.re + " " + square.im + " " + square.span +
              " does not lie inside the square before it (" + a.re + " " + a.im + " " + a.span +
              "): a film only zooms in";
        return false;
    }
    path.keys.push_back(key);
    return true;
}

// b + (a - b) w for one coordinate, as a decimal at bits.
std::string between(const std::string &a, const std::string &b, long double w, long bits) {
    mpfr_t x, y, t;
    mpfr_inits2(bits, x, y, t, static_cast<mpfr_ptr>(nullptr));
    decimal_to_mpfr(a.c_str(), x);
    decimal_to_mpfr(b.c_str(), y);
    mpfr_sub(x, x, y, MPFR_RNDN);
    mpfr_set_ld(t, w, MPFR_RNDN);
    mpfr_mul(x, x, t, MPFR_RNDN);
    mpfr_add(x, x, y, MPFR_RNDN);
    std::string text = mpfr_to_decimal(x);
    mpfr_clears(x, y, t, static_cast<mpfr_ptr>(nullptr));
    return text;
}

// The deep square whose span has the logarithm target, below the first key.
DeepSquare deep_square_at(const DeepPath &path, long double target, int size) {
    size_t i = 0, last = path.keys.size() - 1;
    while (i + 1 < last && !(target > path.keys[i + 1].log_span))
        ++i;
    const DeepKey &a = path.keys[i], &b = path.keys[i + 1];
    long double along = (a.log_span - target) / (a.log_span - b.log_span);
    long double span = std::exp(target);
    long double w = (span - b.span) / (a.span - b.span);
    long bits = deep_precision(a.square, size) > deep_precision(b.square, size) ? deep_precision(a.square, size)
                                                                                : deep_precision(b.square, size);
    DeepSquare s;
    s.re = between(a.square.re, b.square.re, w, bits + 64);
    s.im = between(a.square.im, b.square.im, w, bits + 64);
    char text[64];
    std::snprintf(text, sizeof text, "%.21Le", span);
    s.span = text;
    s.depth = static_cast<int32_t>(std::lround(static_cast<double>(a.square.depth + along * (b.square.depth - a.square.depth))));
    s.precision = 0;
    return s;
}

// Frame f of n: an 80-bit square while the span is above the last .orx
// picture's, else a deep one (settled); the last frame is the last key.
bool frame_of(const DeepPath &path, long f, long n, int size, Square &square, DeepSquare &deep) {
    const Journey &j = path.orx;
    long double first = j.log_span.front(), end = path.keys.back().log_span;
    long double u = static_cast<long double>(f) / static_cast<long double>(n - 1);
    long double target = first - u * (first - end);
    if (f == 0 || (f != n - 1 && !(target < j.log_span.back()))) {
        square = f == 0 ? j.keys.front() : square_at(j, target);
        return false;
    }
    deep = f == n - 1 ? path.keys.back().square : deep_square_at(path, target, size);
    deep.precision = 0;
    std::string error;
    deep_settle(deep, size, error);
    return true;
}

std::string frame_name(long f) {
    char name[NAME_BYTES];
    std::snprintf(name, sizeof name, "frame%05ld.png", f + 1);
    return name;
}

DeepParameters frame_parameters(const MovieRequest &r, long f, const DeepSquare &square) {
    DeepParameters p;
    p.square = square;
    p.size = r.size;
    p.samples = r.samples;
    p.name = frame_name(f);
    p.chain = p.name;
    p.palette = r.palette.label;
    const char *colouring = colouring_text(r.colouring);
    p.colouring = colouring != nullptr ? colouring : "counts";
    return p;
}

// Kept by --resume: a deep frame of this square, size and colouring, made
// with the same settings.
bool deep_frame_done(const MovieRequest &r, const std::string &path, const DeepParameters &want,
                     const std::string &settings) {
    DeepParameters p;
    return read_deep_text(path.c_str(), p) == DEEP_TEXT_FOUND && p.square.re == want.square.re &&
           p.square.im == want.square.im && p.square.span == want.square.span &&
           p.square.depth == want.square.depth && p.size == r.size && p.samples == r.samples &&
           p.colouring == want.colouring && png_chunk(path.c_str(), settings_key) == settings;
}

bool write_deep_frame(const MovieRequest &r, const std::string &path, const DeepParameters &p,
                      const std::string &settings) {
    DeepOptions options;
    options.samples = r.samples;
    options.smooth = r.colouring.smooth;
    DeepPicture grid;
    std::string error;
    if (!deep_render(p.square, r.size, options, grid, error)) {
        std::fprintf(stderr, "orxtool: %s\n", error.c_str());
        return false;
    }
    std::vector<uint8_t> rgb;
    colour_counts(grid, r.samples, r.palette.map, smooth_colouring(r.colouring), rgb);
    const PngTextEntry *text = nullptr;
    int count = deep_text(p, &text);
    std::vector<PngTextEntry> entries(text, text + count);
    entries.push_back({settings_key, settings.c_str()});
    return write_png_rgb(path.c_str(), r.size, r.size, rgb.data(), entries.data(),
                         static_cast<int>(entries.size()));
}

// One frame, made or kept; 1 when kept, 0 when made, -1 (with the message
// said) when it cannot be written.
int one_frame(const MovieRequest &r, const char *dir, const DeepPath &path, long f,
              const std::string &settings, bool &redone) {
    std::string file = image_path(dir, FRAME_IMAGE, f);
    if (check_png_output(nullptr, file.c_str()) != EXIT_DONE)
        return -1;
    struct stat st;
    bool there = r.resume && stat(file.c_str(), &st) == 0;
    Square square{};
    DeepSquare deep;
    bool is_deep = frame_of(path, f, r.frames, r.size, square, deep);
    DeepParameters p = is_deep ? frame_parameters(r, f, deep) : DeepParameters{};
    if (there && (is_deep ? deep_frame_done(r, file, p, settings) : image_done(r, file, square, settings)))
        return 1;
    redone = there;
    std::vector<uint8_t> rgb;
    bool written;
    if (is_deep) {
        written = write_deep_frame(r, file, p, settings);
    } else {
        render_square(square, r.size, r.samples, r.palette.map, smooth_colouring(r.colouring), rgb, nullptr);
        written = write_image(r, dir, FRAME_IMAGE, f, square, rgb);
    }
    if (!written) {
        cannot_write(file.c_str());
        return -1;
    }
    return 0;
}

}  // namespace

bool make_deep_path(const std::vector<DeepSquare> &deep, DeepPath &path, std::string &why) {
    path.keys.clear();
    if (!add_key(path, square_of(path.orx.keys.back()), why))
        return false;
    for (const DeepSquare &square : deep)
        if (!add_key(path, square, why))
            return false;
    if (path.keys.size() < 2) {
        why = "the path goes no deeper than its last picture";
        return false;
    }
    return true;
}

int render_deep_film(const MovieRequest &r, const char *dir, const DeepPath &path) {
    std::string settings = image_settings(r, FRAME_IMAGE);
    long kept = 0, redone = 0;
    progress_begin(dir, "frames");
    for (long f = 0; f < r.frames; ++f) {
        bool again = false;
        int made = one_frame(r, dir, path, f, settings, again);
        if (made < 0) {
            progress_end();
            return EXIT_FAILED;
        }
        kept += made;
        redone += again ? 1 : 0;
        progress_show(f + 1, r.frames);
    }
    progress_end();
    std::printf("%s: %ld frames (%ld kept from before, %ld made again for other settings)\n", dir,
                r.frames, kept, redone);
    return EXIT_DONE;
}
