// Each extended value is written twice: as the shortest decimal that reads
// back to it (for people and other programs) and as its ten file bytes in
// hex (so that nothing depends on a decimal reader's rounding).
#include "store/picture_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "state/geometry.h"
#include "state/names.h"
#include "store/extended_text.h"

#ifndef ORX_VERSION
#define ORX_VERSION "1.0"
#endif

const char orx_software[] = "ORX " ORX_VERSION;

namespace {

const char *described_name;

enum { REGION_VALUES = 4, DECIMAL_SIZE = 48 };

const char *const region_keys[REGION_VALUES] = {"ORX left", "ORX top", "ORX span", "ORX step"};
const char *const region_hex_keys[REGION_VALUES] = {"ORX left bytes", "ORX top bytes",
                                                   "ORX span bytes", "ORX step bytes"};

long double *region_value(PictureHeader &h, int i) {
    long double *values[REGION_VALUES] = {&h.left, &h.top, &h.span, &h.step};
    return values[i];
}

// What has been read so far of one file.
struct Reading {
    PictureParameters *parameters;
    bool hex_read[REGION_VALUES], hex_bad[REGION_VALUES];
    bool decimal_read[REGION_VALUES], decimal_bad[REGION_VALUES];
    long double decimal[REGION_VALUES];
};

void note_problem(PictureParameters &p, const char *keyword, const char *why) {
    if (p.problem[0] == 0)
        std::snprintf(p.problem, sizeof p.problem, "%s: %s", keyword, why);
}

void take_region(Reading &r, const char *keyword, const char *text) {
    for (int i = 0; i < REGION_VALUES; ++i) {
        long double v;
        if (std::strcmp(keyword, region_hex_keys[i]) == 0) {
            r.hex_read[i] = extended_from_hex(text, v);
            r.hex_bad[i] = !r.hex_read[i];
            if (r.hex_read[i])
                *region_value(r.parameters->header, i) = v;
        }
        if (std::strcmp(keyword, region_keys[i]) == 0) {
            r.decimal_read[i] = extended_from_decimal(text, v);
            r.decimal_bad[i] = !r.decimal_read[i];
            if (r.decimal_read[i])
                r.decimal[i] = v;
        }
    }
}

// The two forms of one value agree: the decimal is the hex form's value as
// the writer gave it (not a number, either way, counts as agreeing).
bool same_value(long double a, long double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void take_chunk(const char *keyword, const char *text, void *context) {
    Reading &r = *static_cast<Reading *>(context);
    PictureParameters &p = *r.parameters;
    if (std::strcmp(keyword, "Software") == 0 && std::strncmp(text, "ORX ", 4) == 0)
        p.from_orx = true;
    take_region(r, keyword, text);
    long depth;
    if (std::strcmp(keyword, "ORX depth") == 0) {
        p.have_depth = long_from_decimal(text, 1, PICTURE_DEPTH_MAX, depth);
        p.header.depth = static_cast<int16_t>(p.have_depth ? depth : 0);
        if (!p.have_depth)
            note_problem(p, keyword, "not a depth 1 ... 32000");
    }
    if (std::strcmp(keyword, "ORX picture") == 0) {
        copy_name_zero_filled(p.name, text);
    }
    if (std::strcmp(keyword, "ORX colouring") == 0)
        std::snprintf(p.colouring, sizeof p.colouring, "%s", text);
}

}  // namespace

int picture_text(const PictureChain &chain, const char *palette, const PngTextEntry **entries,
                 const char *colouring) {
    static PngTextEntry table[PNG_TEXT_MAX];
    static char values[REGION_VALUES][DECIMAL_SIZE];
    static char hex[REGION_VALUES][EXTENDED_HEX_SIZE];
    static char depth[16], origin[48], palette_text[4096];
    static std::string chain_line;
    PictureHeader h = chain.links[0].header;
    int n = 0;
    table[n++] = {"Software", orx_software};
    table[n++] = {"ORX picture", chain.links[0].name};
    for (int i = 0; i < REGION_VALUES; ++i) {
        if (!extended_to_decimal(*region_value(h, i), values[i], DECIMAL_SIZE))
            values[i][0] = 0;
        extended_to_hex(*region_value(h, i), hex[i]);
        table[n++] = {region_keys[i], values[i]};
        table[n++] = {region_hex_keys[i], hex[i]};
    }
    std::snprintf(depth, sizeof depth, "%d", h.depth);
    table[n++] = {"ORX depth", depth};
    std::snprintf(origin, sizeof origin, "x %d, y %d, size %d", h.origin_x, h.origin_y, -h.origin_size);
    table[n++] = {"ORX origin", origin};
    chain_line = chain_text(chain);
    table[n++] = {"ORX chain", chain_line.c_str()};
    std::snprintf(palette_text, sizeof palette_text, "%s", palette);
    table[n++] = {"ORX palette", palette_text};
    if (colouring != nullptr)
        table[n++] = {"ORX colouring", colouring};
    *entries = table;
    return n;
}

bool read_picture_text(const char *path, PictureParameters &parameters) {
    parameters = PictureParameters{};
    Reading r{};
    r.parameters = &parameters;
    if (!read_png_text(path, take_chunk, &r))
        return false;
    parameters.have_region = true;
    for (int i = 0; i < REGION_VALUES; ++i) {
        if (r.hex_bad[i])
            note_problem(parameters, region_hex_keys[i], "not 20 hex digits of an 80-bit value");
        else if (r.decimal_bad[i])
            note_problem(parameters, region_keys[i], "not a decimal number");
        else if (r.hex_read[i] && r.decimal_read[i] &&
                 !same_value(r.decimal[i], *region_value(parameters.header, i)))
            note_problem(parameters, region_keys[i], "not the value its bytes hold");
        if (!r.hex_read[i] && !r.hex_bad[i] && r.decimal_read[i])
            *region_value(parameters.header, i) = r.decimal[i];
        parameters.have_region = parameters.have_region && (r.hex_read[i] || (!r.hex_bad[i] && r.decimal_read[i]));
    }
    return true;
}

void describe_screenshot_as(const char *name) { described_name = name; }

const char *screenshot_name(void) { return described_name != nullptr ? described_name : current_name; }
