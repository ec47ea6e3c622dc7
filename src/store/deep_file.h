// Deep picture files (NAME.orxd): a square far below the end stop kept as
// exact decimals with its depth, its parent and the square taken from it,
// its palette and colouring, and every point's count (and smooth value and
// unsettled flag) compressed. The writer goes through a temporary file
// beside the target; the readers are bounded and check every field, so a
// damaged file is refused with a sentence and never allocates on its word.
// The layout is in docs/deep_file.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/deep_limits.h"

// The bounds of a deep square are those of store/deep_limits.h, which the
// typed commands keep too.
enum : int32_t {
    DEEP_FILE_SIZE_MIN = 2,
    DEEP_FILE_SIZE_MAX = DEEP_SIZE_MAX,  // points a side, as orxtool deep --size allows
    DEEP_FILE_PALETTE_MAX = 6,           // palettes 1 ... 6 as the window counts them
};
enum : long { DEEP_FILE_PRECISION_MIN = DEEP_PRECISION_MIN, DEEP_FILE_PRECISION_MAX = DEEP_PRECISION_MAX };
enum : uint32_t {
    DEEP_FILE_DECIMAL_MAX = 1 << 18,  // characters of re, im or span
    DEEP_FILE_NAME_MAX = 255,         // characters of the parent's name
};
// The smooth colouring's limits, as the commands take them.
constexpr double DEEP_FILE_DENSITY_MAX = 1e6, DEEP_FILE_OFFSET_MAX = 1e9;

struct DeepFile {
    std::string re, im, span;    // the square: centre and side as exact decimals
    long precision = 0;          // bits they were computed at
    int32_t size = 0;            // points a side (401 in the window)
    int32_t depth = 0;           // 1 ... 10,000,000 (DEEP_DEPTH_MAX)
    std::string parent;          // the parent's file name (.orx or .orxd); empty: none
    int32_t origin_x = 0, origin_y = 0, origin_size = 0;  // the square taken from the parent, in its points
    int32_t palette = 1;         // 1 ... 6 as the window counts them
    bool smooth = false;         // colouring: counts, or smooth with density/offset
    double density = 1, offset = 0;
    std::vector<int32_t> counts;         // size * size, row by row from the top; 1 ... depth + 1
    std::vector<float> smooth_values;    // size * size (0 where not escaped), or empty
    std::vector<uint8_t> unsettled;      // size * size flags of points whose count is not settled, or empty
};

// Names are resolved as the explorer resolves picture names: a plain name
// in the current folder as given, else the one file matching it ignoring
// case; a name with a folder in it is the path it is, as the command-line
// tools give one.

// Written as every picture is: temporary beside it, fsync, rename. False with a sentence in error.
// A field out of its range or arrays that are not one value a point are
// refused before anything is written.
bool deep_file_write(const char *name, const DeepFile &file, std::string &error);
// The bytes deep_file_write writes, for a caller that publishes them with
// other files as one; refused as deep_file_write refuses.
bool deep_file_encode(const DeepFile &file, std::string &bytes, std::string &error);
// Bounded, checked read of the whole file; false with a sentence in error for anything damaged.
bool deep_file_read(const char *name, DeepFile &file, std::string &error);
// Everything but the per-point arrays, for the file menu's panel and the chain walker (fast).
bool deep_file_read_head(const char *name, DeepFile &file, std::string &error);
// Whether the first n bytes of a file begin as a deep picture file does.
bool begins_as_deep_file(const uint8_t *bytes, long n);
// Whether a name ends in ".orxd" in any case.
bool is_deep_file_name(const char *name);
