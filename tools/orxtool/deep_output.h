// What orxtool deep writes: the image coloured from the counts (K x K
// samples averaged per pixel), the PNG with the deep picture's parameters,
// and the raw counts as text; each through a temporary file beside its
// target, so that a refused, failed or interrupted run leaves nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "deep/deep.h"
#include "deep/deep_text.h"
#include "display/smooth_colour.h"

// The colour of each count by the explorer's rule, through map (256 colours
// of 8-bit red, green, blue), or with smooth of each continuous escape value
// (the grid rendered with them); each pixel gets the average of its
// samples x samples block. The grid holds all its rows or a band of whole
// pixel rows (DeepPicture::first_row, rows): those pixels are set in rgb,
// which is made the whole picture's size when it is not.
void colour_counts(const DeepPicture &grid, int samples, const uint8_t *map,
                   const SmoothColouring *smooth, std::vector<uint8_t> &rgb);
// The counts of the pixels' own points out of the sample grid (the middle
// sample when samples is odd), of the rows it holds, as colour_counts.
void pixel_counts(const DeepPicture &grid, int samples, std::vector<int32_t> &counts);

bool write_deep_png(const char *path, const DeepParameters &p, const std::vector<uint8_t> &rgb);
// One text row of size numbers a line, top row first.
bool write_counts(const char *path, int size, const std::vector<int32_t> &counts);
