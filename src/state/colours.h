// What the 256 palette registers mean: 0 inside the set, 1 ... 250 the
// picture colours, 251 ... 255 the interface colours, the same in every palette.
#pragma once

#include <cstdint>

enum : uint8_t {
    colour_label = 251,
    colour_background = 252,
    colour_text = 253,
    colour_accent = 254,
    colour_frame = 255,
};

// 0 for the inside count (depth + 1), else 1 ... 250.
int16_t colour_of(int16_t count);
