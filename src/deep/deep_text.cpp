// The decimals are written as they were rendered and read back as text, so
// that a square read from a PNG is the one it shows to the last bit. Only a
// PNG whose chunks are all present and well formed counts as a deep picture.
#include "deep/deep_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "deep/decimal.h"
#include "store/extended_text.h"
#include "store/picture_text.h"

namespace {

// More bits than any square the renderer takes needs (1e-4800 per point, or
// an .orx child held exactly); a chunk asking for more is not a deep picture.
constexpr long PRECISION_MAX = 1L << 16;

const char key_re[] = "ORX deep re", key_im[] = "ORX deep im", key_span[] = "ORX deep span",
           key_depth[] = "ORX deep depth", key_size[] = "ORX deep size",
           key_precision[] = "ORX deep precision", key_samples[] = "ORX deep aa",
           key_origin[] = "ORX origin", key_parent[] = "ORX parent", key_chain[] = "ORX chain",
           key_palette[] = "ORX palette", key_colouring[] = "ORX colouring",
           key_reference[] = "ORX deep reference", key_picture[] = "ORX picture";
// What every keyword of the square, the grid and the reference begins with.
const char deep_prefix[] = "ORX deep ";


struct Reading {
    DeepParameters *p;
    bool software, re, im, span, depth, size, precision, samples;
};

bool take_origin(const char *text, DeepParameters &p) {
    int x, y, size, used = 0;
    if (std::sscanf(text, "x %d, y %d, size %d%n", &x, &y, &size, &used) != 3 || text[used] != 0)
        return false;
    p.origin_x = x;
    p.origin_y = y;
    p.origin_size = size;
    return true;
}

void take_number(Reading &r, const char *keyword, const char *text) {
    DeepParameters &p = *r.p;
    long v;
    if (std::strcmp(keyword, key_depth) == 0 && (r.depth = long_from_decimal(text, 1, DEEP_DEPTH_MAX, v)))
        p.square.depth = static_cast<int32_t>(v);
    if (std::strcmp(keyword, key_size) == 0 && (r.size = long_from_decimal(text, 2, 1000000, v)))
        p.size = static_cast<int>(v);
    if (std::strcmp(keyword, key_precision) == 0 &&
        (r.precision = long_from_decimal(text, 64, PRECISION_MAX, v)))
        p.square.precision = v;
    if (std::strcmp(keyword, key_samples) == 0 && (r.samples = long_from_decimal(text, 1, 64, v)))
        p.samples = static_cast<int>(v);
}

void take_chunk(const char *keyword, const char *text, void *context) {
    Reading &r = *static_cast<Reading *>(context);
    DeepParameters &p = *r.p;
    if (std::strcmp(keyword, "Software") == 0)
        r.software = std::strncmp(text, "ORX ", 4) == 0;
    if (std::strcmp(keyword, key_re) == 0 && (r.re = is_decimal(text)))
        p.square.re = text;
    if (std::strcmp(keyword, key_im) == 0 && (r.im = is_decimal(text)))
        p.square.im = text;
    if (std::strcmp(keyword, key_span) == 0 && (r.span = is_decimal(text)))
        p.square.span = text;
    take_number(r, keyword, text);
    if (std::strcmp(keyword, key_origin) == 0 && !take_origin(text, p))
        p.origin_size = -1;
    const struct {
        const char *key;
        std::string *field;
    } texts[] = {{key_picture, &p.name}, {key_parent, &p.parent}, {key_chain, &p.chain},
                 {key_palette, &p.palette}, {key_colouring, &p.colouring}};
    for (const auto &t : texts)
        if (std::strcmp(keyword, t.key) == 0)
            *t.field = text;
}

}  // namespace

int deep_text(const DeepParameters &p, const PngTextEntry **entries) {
    static PngTextEntry table[PNG_TEXT_MAX];
    static char depth[16], size[16], precision[24], samples[16], origin[64];
    std::snprintf(depth, sizeof depth, "%d", p.square.depth);
    std::snprintf(size, sizeof size, "%d", p.size);
    std::snprintf(precision, sizeof precision, "%ld", p.square.precision);
    std::snprintf(samples, sizeof samples, "%d", p.samples);
    std::snprintf(origin, sizeof origin, "x %d, y %d, size %d", p.origin_x, p.origin_y, p.origin_size);
    int n = 0;
    table[n++] = {"Software", orx_software};
    table[n++] = {key_picture, p.name.c_str()};
    table[n++] = {key_re, p.square.re.c_str()};
    table[n++] = {key_im, p.square.im.c_str()};
    table[n++] = {key_span, p.square.span.c_str()};
    table[n++] = {key_depth, depth};
    table[n++] = {key_size, size};
    table[n++] = {key_samples, samples};
    table[n++] = {key_precision, precision};
    table[n++] = {key_reference, "the centre, iterated in MPFR at that precision"};
    if (!p.parent.empty()) {
        table[n++] = {key_parent, p.parent.c_str()};
        table[n++] = {key_origin, origin};
    }
    table[n++] = {key_chain, p.chain.c_str()};
    table[n++] = {key_palette, p.palette.c_str()};
    table[n++] = {key_colouring, p.colouring.c_str()};
    *entries = table;
    return n;
}

DeepTextRead read_deep_text(const char *path, DeepParameters &p) {
    p = DeepParameters{};
    Reading r{};
    r.p = &p;
    if (!read_png_text(path, take_chunk, &r))
        return DEEP_TEXT_NOT_PNG;
    bool sound = r.software && r.re && r.im && r.span && r.depth && r.size && r.precision &&
                 p.origin_size >= 0;
    return sound ? DEEP_TEXT_FOUND : DEEP_TEXT_NONE;
}

bool carries_deep_text(const char *path) {
    bool found = false;
    auto take = [](const char *keyword, const char *, void *context) {
        if (std::strncmp(keyword, deep_prefix, sizeof deep_prefix - 1) == 0)
            *static_cast<bool *>(context) = true;
    };
    return read_png_text(path, take, &found) && found;
}
