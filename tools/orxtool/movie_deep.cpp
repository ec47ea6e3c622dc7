// Between two deep keys the centre moves in proportion to the span, as left
// and top do between two .orx pictures, worked out in MPFR at 64 bits more
// than either key holds; the span is the exponential of the even logarithm
// and needs no more than 80 bits. Each deep frame or key frame is then
// settled at the precision its grid needs, as orxtool deep settles a
// square. The loops over the images (render, check, compose) are those of
// any film, with an image that is an 80-bit square or a deep one.
#include "movie_deep.h"

#include <mpfr.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "deep/decimal.h"
#include "deep/mpfr_value.h"
#include "deep/deep_text.h"
#include "deep_output.h"
#include "exits.h"
#include "file_checks.h"
#include "keyframes.h"
#include "movie_density.h"
#include "movie_frames.h"
#include "movie_keys.h"
#include "parts.h"
#include "platform/platform.h"
#include "progress.h"
#include "render.h"
#include "render_settings.h"

namespace {

enum { EDGE_BITS = 256 };

// The square of an 80-bit picture by its centre: left + span / 2 and
// top - span / 2, exact in EDGE_BITS for any square above the end stop.
DeepSquare square_of(const RenderSquare &s) {
    Mpfr half(EDGE_BITS), value(EDGE_BITS);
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
    return d;
}

// Whether the square b lies inside a: |centre b - centre a| + span b / 2 at
// most span a / 2 in each coordinate, give or take 2^-10 of a's span (under
// half a point of a 401-point grid) for the rounding of an 80-bit picture's
// edges. Worked out at 64 bits below b's span.
bool inside(const DeepKey &a, const DeepKey &b) {
    long bits = 64 + std::max(0, -std::ilogb(b.span)) + 8;
    Mpfr d(bits), e(bits), room(bits);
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
    return in;
}

bool add_key(DeepPath &path, const DeepSquare &square, std::string &why) {
    DeepKey key{square, std::strtold(square.span.c_str(), nullptr), 0};
    if (const char *problem = deep_square_problem(square.re.c_str(), square.im.c_str(), square.span.c_str())) {
        why = std::string(problem) + ": " + square.re + " " + square.im + " " + square.span;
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
    Mpfr x(bits), y(bits), t(bits);
    decimal_to_mpfr(a.c_str(), x);
    decimal_to_mpfr(b.c_str(), y);
    mpfr_sub(x, x, y, MPFR_RNDN);
    mpfr_set_ld(t, w, MPFR_RNDN);
    mpfr_mul(x, x, t, MPFR_RNDN);
    mpfr_add(x, x, y, MPFR_RNDN);
    return mpfr_to_decimal(x);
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

// Whether the key frame or frame at log span target is the path's first
// square (the overview), its last (the last deep key) or neither, and its
// square there: 80-bit while the span is above the last .orx picture's,
// else deep (settled at the image's size).
FilmSquare square_on_path(const DeepPath &path, long double target, bool first, bool last, int size) {
    const Journey &j = path.orx;
    FilmSquare item;
    item.log_span = target;
    if (first || (!last && !(target < j.log_span.back()))) {
        item.flat = first ? j.keys.front() : square_at(j, target);
        return item;
    }
    item.deep = true;
    item.square = last ? path.keys.back().square : deep_square_at(path, target, size);
    item.square.precision = 0;
    std::string error;
    deep_settle(item.square, size, error);
    return item;
}

DeepParameters image_parameters(const MovieRequest &r, FilmImageKind kind, long index, const DeepSquare &square) {
    DeepParameters p;
    p.square = square;
    p.size = image_size(r, kind);
    p.samples = r.samples;
    p.name = image_path("", kind, index).substr(1);
    p.chain = p.name;
    p.palette = r.palette.label;
    const char *colouring = colouring_text(r.colouring);
    p.colouring = colouring != nullptr ? colouring : "counts";
    return p;
}

// Kept by --resume and the assembly: an image of this square, size and
// colouring, made with the same settings.
bool item_done(const MovieRequest &r, FilmImageKind kind, const std::string &path, const FilmSquare &item,
               const std::string &settings) {
    if (!item.deep)
        return image_done(r, path, item.flat, settings);
    const DeepSquare &want = item.square;
    DeepParameters p;
    const char *colouring = colouring_text(r.colouring);
    return read_deep_text(path.c_str(), p) == DEEP_TEXT_FOUND && p.square.re == want.re &&
           p.square.im == want.im && p.square.span == want.span && p.square.depth == want.depth &&
           p.size == image_size(r, kind) && p.samples == r.samples &&
           p.colouring == (colouring != nullptr ? colouring : "counts") &&
           png_chunk(path.c_str(), settings_key) == settings;
}

// The image's colours: its square rendered in 80-bit or past the end stop.
bool render_item(const MovieRequest &r, FilmImageKind kind, const FilmSquare &item, std::vector<uint8_t> &rgb) {
    int size = image_size(r, kind);
    if (!item.deep) {
        render_square(item.flat, size, r.samples, r.palette.map, smooth_colouring(r.colouring), rgb, nullptr);
        return true;
    }
    DeepOptions options;
    options.samples = r.samples;
    options.smooth = r.colouring.smooth;
    DeepPicture grid;
    std::string error;
    if (!deep_render(item.square, size, options, grid, error)) {
        std::fprintf(stderr, "orxtool: %s\n", error.c_str());
        return false;
    }
    colour_counts(grid, r.samples, r.palette.map, smooth_colouring(r.colouring), rgb);
    return true;
}

// A deep image as a deep PNG of its square with the settings; an 80-bit
// one as any film image.
bool write_item(const MovieRequest &r, const char *dir, FilmImageKind kind, long index, const FilmSquare &item,
                const std::vector<uint8_t> &rgb) {
    if (!item.deep)
        return write_image(r, dir, kind, index, item.flat, rgb);
    const PngTextEntry *text = nullptr;
    DeepParameters p = image_parameters(r, kind, index, item.square);
    int count = deep_text(p, &text);
    std::vector<PngTextEntry> entries(text, text + count);
    std::string settings = image_settings(r, kind);
    entries.push_back({settings_key, settings.c_str()});
    int size = image_size(r, kind);
    return write_png_rgb(image_path(dir, kind, index).c_str(), size, size, rgb.data(), entries.data(),
                         static_cast<int>(entries.size()));
}

// One image made or kept: 1 when kept, 0 when made, -1 (with the message
// said) when it cannot be written.
int one_image(const MovieRequest &request, const char *dir, FilmImageKind kind, long index,
              const FilmSquare &item, const std::string &settings, bool &redone) {
    MovieRequest r = coloured_at(request, item.log_span);
    std::string file = image_path(dir, kind, index);
    if (check_png_output(nullptr, file.c_str()) != EXIT_DONE)
        return -1;
    struct stat st;
    bool there = r.resume && stat(file.c_str(), &st) == 0;
    if (there && item_done(r, kind, file, item, settings))
        return 1;
    redone = there;
    if (check_film_image_replace(file.c_str()) != EXIT_DONE)
        return -1;
    std::vector<uint8_t> rgb;
    if (!render_item(r, kind, item, rgb))
        return -1;
    if (!write_item(r, dir, kind, index, item, rgb)) {
        cannot_write(file.c_str());
        return -1;
    }
    return 0;
}

// The three numbers of an image's square as decimals: a deep one's own, an
// 80-bit one's centre worked out exactly.
DeepSquare numbers_of(const FilmSquare &item) { return item.deep ? item.square : square_of(item.flat); }

// Where the pixels of a frame fall on a key frame (keyframes.h), worked out
// in MPFR at 64 bits below the finer grid's spacing: the offsets of the
// corners are far below what 80 bits hold past the end stop.
PixelMap deep_map(const FilmSquare &frame, int frame_size, const FilmSquare &key, int key_size) {
    DeepSquare f = numbers_of(frame), k = numbers_of(key);
    long bits = std::max(deep_precision(f, frame_size), deep_precision(k, key_size)) + 64;
    Mpfr fs(bits), ks(bits), step(bits), half_gap(bits), a(bits), b(bits);
    decimal_to_mpfr(f.span.c_str(), fs);
    decimal_to_mpfr(k.span.c_str(), ks);
    mpfr_div_ui(step, ks, static_cast<unsigned long>(key_size - 1), MPFR_RNDN);
    mpfr_sub(half_gap, ks, fs, MPFR_RNDN);
    mpfr_div_2ui(half_gap, half_gap, 1, MPFR_RNDN);
    // The corners' offsets in key pixels: ((f.re - f.span / 2) - (k.re -
    // k.span / 2)) / step and ((k.im + k.span / 2) - (f.im + f.span / 2)) / step.
    double offset[2];
    for (int axis = 0; axis < 2; ++axis) {
        decimal_to_mpfr((axis == 0 ? f.re : k.im).c_str(), a);
        decimal_to_mpfr((axis == 0 ? k.re : f.im).c_str(), b);
        mpfr_sub(a, a, b, MPFR_RNDN);
        mpfr_add(a, a, half_gap, MPFR_RNDN);
        mpfr_div(a, a, step, MPFR_RNDN);
        offset[axis] = mpfr_get_d(a, MPFR_RNDN);
    }
    mpfr_div_ui(a, fs, static_cast<unsigned long>(frame_size - 1), MPFR_RNDN);
    mpfr_div(a, a, step, MPFR_RNDN);
    return PixelMap{offset[0], offset[1], mpfr_get_d(a, MPFR_RNDN)};
}

FilmImageKind computed_kind(const MovieRequest &r) { return r.keyframes ? KEY_IMAGE : FRAME_IMAGE; }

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

long deep_key_count(const DeepPath &path) {
    return key_count(path.orx.log_span.front(), path.keys.back().log_span);
}

long deep_image_count(const MovieRequest &r, const DeepPath &path) {
    return r.keyframes ? deep_key_count(path) : r.frames;
}

FilmSquare deep_image_square(const MovieRequest &r, const DeepPath &path, FilmImageKind kind, long index) {
    long double first = path.orx.log_span.front(), end = path.keys.back().log_span;
    if (kind == KEY_IMAGE) {
        long count = deep_key_count(path);
        return square_on_path(path, key_log_span(index, count, first, end), index == 0, index == count - 1,
                              image_size(r, kind));
    }
    long double u = static_cast<long double>(index) / static_cast<long double>(r.frames - 1);
    return square_on_path(path, first - u * (first - end), index == 0, index == r.frames - 1, r.size);
}

void film_square_values(const FilmSquare &item, int size, std::vector<double> &values) {
    values.clear();
    if (!item.deep) {
        square_values(item.flat, size, values);
        return;
    }
    DeepOptions options;
    options.smooth = true;
    DeepPicture grid;
    std::string error;
    if (deep_render(item.square, size, options, grid, error))
        picture_values(grid, values);
}

int render_deep_images(const MovieRequest &r, const char *dir, const DeepPath &path) {
    FilmImageKind kind = computed_kind(r);
    long count = deep_image_count(r, path), kept = 0, redone = 0, mine = 0, done = 0;
    std::string settings = image_settings(r, kind);
    for (long i = 0; i < count; ++i)
        mine += r.part.n == 0 || item_in_part(i, r.part) ? 1 : 0;
    progress_begin(dir, kind == KEY_IMAGE ? "key frames" : "frames");
    for (long i = 0; i < count; ++i) {
        if (r.part.n != 0 && !item_in_part(i, r.part))
            continue;
        bool again = false;
        int made = one_image(r, dir, kind, i, deep_image_square(r, path, kind, i), settings, again);
        if (made < 0) {
            progress_end();
            return EXIT_FAILED;
        }
        kept += made;
        redone += again ? 1 : 0;
        progress_show(++done, mine);
    }
    progress_end();
    report_images(r, dir, kind, count, mine, kept, redone);
    return EXIT_DONE;
}

int check_deep_images(const MovieRequest &r, const char *dir, const DeepPath &path, FilmImageKind kind) {
    std::string settings = image_settings(r, kind);
    long count = kind == KEY_IMAGE ? deep_key_count(path) : r.frames;
    return report_missing(dir, kind, count, [&](long i) {
        FilmSquare item = deep_image_square(r, path, kind, i);
        return item_done(coloured_at(r, item.log_span), kind, image_path(dir, kind, i), item, settings);
    });
}

int compose_deep_frames(const MovieRequest &r, const char *dir, const DeepPath &path) {
    long count = deep_key_count(path), kept = 0;
    long double first = path.orx.log_span.front(), end = path.keys.back().log_span;
    std::string settings = image_settings(r, COMPOSED_FRAME);
    LoadedKey slots[2];
    std::vector<uint8_t> rgb(3UL * r.size * r.size);
    int key_size = image_size(r, KEY_IMAGE);
    progress_begin(dir, "frames");
    for (long f = 0; f < r.frames; ++f) {
        FilmSquare frame = deep_image_square(r, path, COMPOSED_FRAME, f);
        MovieRequest coloured = coloured_at(r, frame.log_span);
        std::string file = image_path(dir, COMPOSED_FRAME, f);
        int status = check_png_output(nullptr, file.c_str());
        struct stat st;
        if (status == EXIT_DONE && r.resume && stat(file.c_str(), &st) == 0 &&
            item_done(coloured, COMPOSED_FRAME, file, frame, settings)) {
            ++kept;
            continue;
        }
        if (status == EXIT_DONE)
            status = check_film_image_replace(file.c_str());
        KeyPair pair = keys_around(frame.log_span, count, first, end);
        LoadedKey &outer = slots[pair.outer % 2], &inner = slots[(pair.outer + 1) % 2];
        if (status == EXIT_DONE &&
            (!load_key(r, dir, pair.outer, outer) || !load_key(r, dir, pair.outer + 1, inner)))
            status = failure("cannot read the key frames around frame ", std::to_string(f + 1).c_str());
        if (status != EXIT_DONE) {
            progress_end();
            return status;
        }
        FilmSquare a = deep_image_square(r, path, KEY_IMAGE, pair.outer);
        FilmSquare b = deep_image_square(r, path, KEY_IMAGE, pair.outer + 1);
        KeyImage outer_image{a.flat, key_size, outer.rgb.data()}, inner_image{b.flat, key_size, inner.rgb.data()};
        compose_on_threads(deep_map(frame, r.size, a, key_size), deep_map(frame, r.size, b, key_size), r.size,
                           outer_image, inner_image, pair.along, rgb.data());
        if (!write_item(coloured, dir, COMPOSED_FRAME, f, frame, rgb)) {
            progress_end();
            return cannot_write(file.c_str());
        }
        progress_show(f + 1, r.frames);
    }
    progress_end();
    std::printf("%s: %ld frames from %ld key frames (%ld kept from before)\n", dir, r.frames, count, kept);
    return EXIT_DONE;
}
