// Reading back the PNG files that ORX writes, as RGB pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A PNG's pixels as RGB; width 0 when it cannot be read.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t *at(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * width + x)]; }
};
RgbImage read_png_rgb(const std::string &path);
