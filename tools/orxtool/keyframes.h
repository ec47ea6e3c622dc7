// Films made from key frames: one key frame per halving of the span along
// the film's path, each at twice the film's size, and every film frame
// composed from the key frame whose square just holds it and the next
// deeper one, which fills its middle. Pure functions: where the key frames
// stand on the path, which two make a frame and how far the zoom has gone
// from one to the other, where a frame's pixels fall on a key frame, and
// the composition itself.
#pragma once

#include <cstdint>

#include "render.h"

// ---- where the key frames stand ----------------------------------------------------

// The path runs from log span first down to log span last (first > last).
// Key k (0 ... count - 1) has log span first - k ln 2, except the last key,
// which is the path's end itself; a last halving shorter than a hundredth
// of one is merged into the one before.
long key_count(long double log_first, long double log_last);
long double key_log_span(long key, long count, long double log_first, long double log_last);

// The two key frames around a frame of log span log_frame: outer (key) and
// outer + 1, with along = 0 at the outer key's span and 1 at the inner's.
struct KeyPair {
    long outer;
    double along;
};
KeyPair keys_around(long double log_frame, long count, long double log_first, long double log_last);

// ---- frames on key frames -------------------------------------------------------------

// Pixel (i, j) of a render of square F at size n stands for the point
// (F.left + i s, F.top - j s), s = F.span / (n - 1). On a render of a
// square K it falls at pixel (u0 + i scale, v0 + j scale), fractions and
// all; the offsets are differences of the squares' corners taken in 80 bits,
// so they stay exact however deep the squares lie.
struct PixelMap {
    double u0, v0, scale;
};
PixelMap map_square(const RenderSquare &frame, int frame_size, const RenderSquare &key, int key_size);

// A key frame in memory: its square, its size and its rgb rows.
struct KeyImage {
    RenderSquare square;
    int size;
    const uint8_t *rgb;
};

// The frame's rgb (size rows of size pixels): every pixel is the average of
// the key pixels its own square covers, area for area, from the outer key
// and, inside the inner key's square, from the inner key blended in by
// along. The inner key fades in from the middle out, so that no edge shows
// between the two, and reaches the whole frame as along reaches 1, where
// the next pair takes over with the same picture.
void compose_frame(const RenderSquare &frame, int size, const KeyImage &outer, const KeyImage &inner,
                   double along, uint8_t *rgb);
// Rows first_row ... first_row + rows - 1 of that frame alone, into their
// place in rgb, so that threads can share a frame.
void compose_rows(const RenderSquare &frame, int size, const KeyImage &outer, const KeyImage &inner,
                  double along, int first_row, int rows, uint8_t *rgb);
// The same with the frame's place on each key given as its pixel map
// (map_square's, or one worked out in more bits for squares past the end
// stop, whose corners 80 bits cannot hold); the keys' squares are not read.
void compose_mapped_rows(const PixelMap &outer_map, const PixelMap &inner_map, int size,
                         const KeyImage &outer, const KeyImage &inner, double along, int first_row,
                         int rows, uint8_t *rgb);
