// What made a rendered image besides its pixels, as one line of text that
// the image carries: its square to the last bit, its depth and size, the
// samples per pixel, the palette with a fingerprint of its colours (a map
// file may be edited under the same name) and the colouring. Work that goes
// on with images made before (a part resumed, a band assembled) keeps one
// only when its line is the line it would write now.
#pragma once

#include <cstdint>
#include <string>

#include "palette_option.h"
#include "render.h"

std::string render_settings(const RenderSquare &square, int width, int height, int samples,
                            const PaletteChoice &palette, const char *colouring);
// The fingerprint of a colour map in those lines: FNV-1a over its bytes.
uint64_t colour_fingerprint(const uint8_t *map);
// The text of the chunk keyword in the PNG at path, empty when it has none
// or cannot be read.
std::string png_chunk(const char *path, const char *keyword);
