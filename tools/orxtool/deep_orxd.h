// The deep picture file (NAME.orxd) as orxtool's commands meet it: the
// parameters a deep PNG would carry, taken from its head, and the file a
// render makes. The deep commands work on DeepParameters; these two are
// the one place the kinds meet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "colouring.h"
#include "deep/deep.h"
#include "deep/deep_text.h"
#include "store/deep_file.h"

// The parameters of an .orxd named name (its chain left for the walker to
// fill): square, size, parent and origin, palette and colouring as text.
void parameters_of_deep_file(const DeepFile &file, const char *name, DeepParameters &p);
// The file of a grid rendered at one sample a point, with its smooth values
// when the grid has them and the flags of its doubtful points.
void deep_file_of(const DeepParameters &p, const DeepPicture &grid, int palette,
                  const ColouringChoice &colouring, DeepFile &file);
// The smooth colouring an .orxd says it was made with.
ColouringChoice colouring_of_deep_file(const DeepFile &file);
// The stored counts coloured through map (256 colours of 8-bit red, green,
// blue), by count or with smooth, as deep coloured them.
void colour_deep_file(const DeepFile &file, const uint8_t *map, const SmoothColouring *smooth,
                      std::vector<uint8_t> &rgb);
// The picture as it was made to look: its own palette and colouring.
// False, with the reason on standard error, when it cannot be read.
bool deep_file_image(const char *name, std::vector<uint8_t> &rgb);
// orxtool info of an .orxd in the current folder: every field of the head,
// the chain, the file's size and what its points hold. EXIT_DONE, or
// EXIT_FAILED after saying why the file is no deep picture.
int deep_file_info(const char *name);
// The stored counts as a grid of one sample a point, for the colouring of
// deep_output.h.
void grid_of_deep_file(const DeepFile &file, DeepPicture &grid);
