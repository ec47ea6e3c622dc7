// What orxtool deep writes: the image coloured from the counts (K x K
// samples averaged per pixel), the PNG with the deep picture's parameters,
// and the raw counts as text; each through a temporary file beside its
// target, so that a refused, failed or interrupted run leaves nothing new.
#pragma once

#include <cstdint>
#include <vector>

#include "deep/deep.h"
#include "deep/deep_text.h"
#include "colouring.h"
#include "display/smooth_colour.h"

// The colour of each count by the explorer's rule, through map (256 colours
// of 8-bit red, green, blue), or with smooth of each continuous escape value
// (the grid rendered with them); each pixel gets the average of its
// samples x samples block. The grid holds all its rows or a band of whole
// pixel rows (DeepPicture::first_row, rows): those pixels are set in rgb,
// which is made the whole picture's size when it is not.
void colour_counts(const DeepPicture &grid, int samples, const uint8_t *map,
                   const SmoothColouring *smooth, std::vector<uint8_t> &rgb);
// The continuous escape value of every sample of a grid rendered with
// them, no_escape for those inside: what --density auto is settled from.
void picture_values(const DeepPicture &grid, std::vector<double> &values);
// With --density auto: the density settled from the grid's own values
// (picture_values), and the PNG's colouring text of p with it. Else nothing.
void settle_picture_density(ColouringChoice &choice, const DeepPicture &grid, DeepParameters &p);
// The counts of the pixels' own points out of the sample grid (the middle
// sample when samples is odd), of the rows it holds, as colour_counts.
void pixel_counts(const DeepPicture &grid, int samples, std::vector<int32_t> &counts);

// deep_render of the parameters' square at samples x samples a point, on
// the engine's threads, with a progress line under label for each stage;
// false after saying why not.
bool render_deep(const DeepParameters &p, int samples, bool smooth, const char *label, DeepPicture &grid);
// The progress line of a deep render: the whole computation, naming the
// stage that runs (DeepOptions::progress).
void show_deep_progress(void *context, const DeepProgress &progress);

bool write_deep_png(const char *path, const DeepParameters &p, const std::vector<uint8_t> &rgb);
// One text row of size numbers a line, top row first.
bool write_counts(const char *path, int size, const std::vector<int32_t> &counts);
// The outputs of a run, checked before any work: neither a picture, the
// picture read, what is no regular file nor a deep picture (unless forced;
// never a parent), and not one file (links followed). counts nullptr: none.
// EXIT_DONE, else the refusal's status after saying why.
int check_deep_outputs(const char *picture, const char *out, const char *counts, bool force);
// The PNG at out and, when counts is not nullptr, the counts (one text row
// of p.size numbers a line, top row first) at counts or on the standard
// stream it names (file_checks.h): both made whole first, then published
// as one, so that a failure or a signal leaves the old files as they were
// or both new ones, never one of each. nullptr when written, else the path
// that failed (its reason in file_error()).
const char *write_deep_outputs(const char *out, const char *counts, const DeepParameters &p,
                               const std::vector<uint8_t> &rgb, const std::vector<int32_t> &values);
