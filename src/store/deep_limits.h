// The bounds every deep square keeps, typed on a command line or read from
// a file: the depth, the grid, the precision its decimals were rendered at,
// and the centre and span, checked on their text before any number is made
// from them. One check for every road in, so that a file can hold nothing a
// command would refuse.
#pragma once

#include <cstdint>

enum : int32_t { DEEP_DEPTH_MAX = 10000000 };
// Points a side of a deep picture and the samples a side of each pixel.
enum { DEEP_SIZE_MAX = 10000, DEEP_SAMPLES_MAX = 8 };
// More bits than any square the renderer takes needs (1e-100000 per point,
// about 332,300 bits with the centre's 20, or an .orx child held exactly);
// 64 is the fewest a deep square is read at.
enum : long { DEEP_PRECISION_MIN = 64, DEEP_PRECISION_MAX = 1L << 19 };

// The centre lies within this of 0, the span above 0 and at most the
// largest; a span below the smallest can put no two points of any grid
// DEEP_SPACING_SMALLEST apart, the finest spacing the renderer takes.
inline constexpr char DEEP_CENTRE_BOUND[] = "1e6";
inline constexpr char DEEP_SPAN_LARGEST[] = "8";
inline constexpr char DEEP_SPAN_SMALLEST[] = "1e-100000";
inline constexpr char DEEP_SPACING_SMALLEST[] = "1e-100000";

// nullptr when re, im and span are a square within the bounds; else what is
// wrong with them, a sentence without the values.
const char *deep_square_problem(const char *re, const char *im, const char *span);
// The same for a grid of `size` points a side over the span: nullptr when
// they are at least DEEP_SPACING_SMALLEST apart, span >= (size - 1) x that.
const char *deep_grid_problem(const char *span, long size);
