// The decimals are written as they were rendered and read back as text, so
// that a square read from a PNG is the one it shows to the last bit. Only a
// PNG whose chunks are all present and well formed counts as a deep picture.
#include "deep/deep_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "deep/decimal.h"
#include "store/deep_limits.h"
#include "store/extended_text.h"
#include "store/picture_text.h"

namespace {

const char key_re[] = "ORX deep re", key_im[] = "ORX deep im", key_span[] = "ORX deep span",
           key_depth[] = "ORX deep depth", key_size[] = "ORX deep size",
           key_precision[] = "ORX deep precision", key_samples[] = "ORX deep aa",
           key_origin[] = "ORX origin", key_parent[] = "ORX parent", key_chain[] = "ORX chain",
           key_palette[] = "ORX palette", key_colouring[] = "ORX colouring",
           key_reference[] = "ORX deep reference", key_picture[] = "ORX picture";
// What every keyword of the square, the grid and the reference begins with.
const char deep_prefix[] = "ORX deep ";

// The whole numbers, each within the bounds the typed commands keep.
const struct NumberKey {
    const char *key;
    long low, high;
    void (*set)(DeepParameters &p, long v);
} number_keys[] = {
    {key_depth, 1, DEEP_DEPTH_MAX, [](DeepParameters &p, long v) { p.square.depth = static_cast<int32_t>(v); }},
    {key_size, 2, DEEP_SIZE_MAX, [](DeepParameters &p, long v) { p.size = static_cast<int>(v); }},
    {key_precision, DEEP_PRECISION_MIN, DEEP_PRECISION_MAX, [](DeepParameters &p, long v) { p.square.precision = v; }},
    {key_samples, 1, DEEP_SAMPLES_MAX, [](DeepParameters &p, long v) { p.samples = static_cast<int>(v); }},
};

// The chunks a deep picture must have.
const char *const required_keys[] = {key_re, key_im, key_span, key_depth, key_size, key_precision};

struct Reading {
    DeepParameters *p;
    bool software = false, deep = false, origin = false;
    std::vector<std::string> seen;
    std::string problem;  // the first
};

void note(Reading &r, const char *keyword, const std::string &why) {
    if (r.problem.empty())
        r.problem = std::string(keyword) + ": " + why;
}

// "x X, y Y, size S": a square of side S >= 1 whose corner (X, Y) and far
// corner are points of a grid of at most DEEP_SIZE_MAX a side.
bool take_origin(const char *text, DeepParameters &p) {
    const std::string t = text;
    const char *const labels[] = {"x ", ", y ", ", size "};
    long v[3] = {};
    size_t at = 0;
    for (int k = 0; k < 3; ++k) {
        size_t label = std::strlen(labels[k]);
        if (t.compare(at, label, labels[k]) != 0)
            return false;
        at += label;
        size_t end = k < 2 ? t.find(',', at) : t.size();
        if (end == std::string::npos || !long_from_decimal(t.substr(at, end - at).c_str(), k < 2 ? 0 : 1, DEEP_SIZE_MAX - 1, v[k]))
            return false;
        at = end;
    }
    if (v[0] + v[2] > DEEP_SIZE_MAX - 1 || v[1] + v[2] > DEEP_SIZE_MAX - 1)
        return false;
    p.origin_x = static_cast<int>(v[0]);
    p.origin_y = static_cast<int>(v[1]);
    p.origin_size = static_cast<int>(v[2]);
    return true;
}

void take_number(Reading &r, const char *keyword, const char *text) {
    for (const NumberKey &n : number_keys) {
        long v;
        if (std::strcmp(keyword, n.key) != 0)
            continue;
        if (long_from_decimal(text, n.low, n.high, v))
            n.set(*r.p, v);
        else
            note(r, keyword, "not a whole number " + std::to_string(n.low) + " ... " + std::to_string(n.high));
    }
}

// A name in the folder of the picture: what a chain's walk opens.
bool plain_name(const char *text) { return text[0] != 0 && std::strchr(text, '/') == nullptr; }

void take_text(Reading &r, const char *keyword, const char *text) {
    DeepParameters &p = *r.p;
    const struct {
        const char *key;
        std::string *field;
        bool (*sound)(const char *);
    } texts[] = {{key_re, &p.square.re, is_decimal},     {key_im, &p.square.im, is_decimal},
                 {key_span, &p.square.span, is_decimal}, {key_picture, &p.name, nullptr},
                 {key_parent, &p.parent, plain_name},    {key_chain, &p.chain, nullptr},
                 {key_palette, &p.palette, plain_name},  {key_colouring, &p.colouring, nullptr}};
    for (const auto &t : texts)
        if (std::strcmp(keyword, t.key) == 0) {
            *t.field = text;
            if (t.sound != nullptr && !t.sound(text))
                note(r, keyword, t.sound == is_decimal ? "not a decimal number" : "not a plain file name");
        }
}

void take_chunk(const char *keyword, const char *text, void *context) {
    Reading &r = *static_cast<Reading *>(context);
    r.seen.push_back(keyword);
    if (std::strcmp(keyword, "Software") == 0)
        r.software = std::strncmp(text, "ORX ", 4) == 0;
    r.deep = r.deep || std::strncmp(keyword, deep_prefix, sizeof deep_prefix - 1) == 0;
    take_text(r, keyword, text);
    take_number(r, keyword, text);
    if (std::strcmp(keyword, key_origin) == 0) {
        r.origin = true;
        if (!take_origin(text, *r.p))
            note(r, keyword, "not x X, y Y, size S of a square within 0 ... 9999");
    }
}

// What is wrong with a deep picture's chunks once all are read; empty when
// nothing is.
std::string whole_problem(Reading &r) {
    if (!r.software)
        return "no Software chunk of ORX";
    for (const char *key : required_keys)
        if (std::find(r.seen.begin(), r.seen.end(), key) == r.seen.end())
            return std::string("no ") + key + " chunk";
    if (!r.problem.empty())
        return r.problem;
    const DeepSquare &q = r.p->square;
    if (const char *why = deep_square_problem(q.re.c_str(), q.im.c_str(), q.span.c_str()))
        return std::string("the square it carries: ") + why;
    if (!r.p->parent.empty() && !r.origin)
        return std::string(key_parent) + " without " + key_origin;
    return "";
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

DeepTextRead read_deep_text(const char *path, DeepParameters &p, std::string *problem) {
    p = DeepParameters{};
    Reading r;
    r.p = &p;
    std::string why;
    DeepTextRead read = DEEP_TEXT_FOUND;
    if (!read_png_text(path, take_chunk, &r)) {
        why = file_error();
        read = DEEP_TEXT_NOT_PNG;
    } else if (!r.deep) {
        read = DEEP_TEXT_NONE;
    } else if (!(why = whole_problem(r)).empty()) {
        read = DEEP_TEXT_BAD;
    }
    if (problem != nullptr)
        *problem = why;
    return read;
}

std::string child_chain(const std::string &child, const DeepParameters &p, const char *file_name) {
    const std::string own = p.name + " < ";
    std::string above;
    if (p.chain.compare(0, own.size(), own) == 0)
        above = p.chain.substr(own.size());
    else if (p.chain != p.name && p.chain.find(" < ") != std::string::npos)
        above = p.chain.substr(p.chain.find(" < ") + 3);
    return child + " < " + file_name + (above.empty() ? "" : " < " + above);
}

bool carries_deep_text(const char *path) {
    bool found = false;
    auto take = [](const char *keyword, const char *, void *context) {
        if (std::strncmp(keyword, deep_prefix, sizeof deep_prefix - 1) == 0)
            *static_cast<bool *>(context) = true;
    };
    return read_png_text(path, take, &found) && found;
}
