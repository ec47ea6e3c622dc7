// Renders of any size: a picture's square at N x N points, each iterated
// with the engine's own escape count and coloured as the picture colours
// it, optionally with K x K samples averaged per pixel, on the engine's worker threads.
// Smooth renders colour each sample by its continuous escape value instead;
// those values of a square's grid alone are what --density auto is taken from.
#pragma once

#include <cstdint>
#include <vector>

#include "display/smooth_colour.h"
#include "store/deep_limits.h"

// A square of the plane in 80-bit numbers, as an 80-bit render, a film frame
// or a key frame covers it: point (0, 0) is (left, top); it runs span to the
// right and span down. (A deep square, in decimals, is DeepSquare.)
struct RenderSquare {
    long double left, top, span;
    int16_t depth;
};

// The bounds of the deep pictures, which the other renders share.
enum { RENDER_SIZE_MAX = DEEP_SIZE_MAX, SAMPLES_MAX = DEEP_SAMPLES_MAX };

// rgb gets size rows of size pixels, 3 bytes each. Pixel (i, j) stands for
// (left + i * s, top - j * s) with s = span / (size - 1), so size 401 is the
// picture's own grid; a sample offset moves it by a fraction of s within
// the pixel. map holds 256 colours of 8-bit red, green, blue. progress, when
// given, is called now and then from the calling thread with rows done.
// smooth, when given, colours by the continuous escape value; nullptr
// colours by the count, as the picture does.
void render_square(const RenderSquare &square, int size, int samples, const uint8_t *map,
                   const SmoothColouring *smooth, std::vector<uint8_t> &rgb,
                   void (*progress)(long done, long total));
// Rows first_row ... first_row + rows - 1 of that render alone, the same
// bytes as those rows of the whole: rgb gets rows rows of size pixels.
void render_band(const RenderSquare &square, int size, int first_row, int rows, int samples,
                 const uint8_t *map, const SmoothColouring *smooth, std::vector<uint8_t> &rgb,
                 void (*progress)(long done, long total));

// values gets the continuous escape value (engine/smooth.h; no_escape for
// the points that do not escape) of every point of the size x size grid
// of the square, row by row from the top, as a render of that size takes
// its one sample per pixel.
void square_values(const RenderSquare &square, int size, std::vector<double> &values);

// Threads for the work: the engine's own, as many as it iterates on
// (ORX_THREADS, --threads, else one for each CPU the process may run on).
int render_threads(void);
