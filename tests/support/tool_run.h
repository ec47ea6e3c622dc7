// Running the real orxtool binary from a test, and reading back the PNG
// files it writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ToolRun {
    int status;
    std::string out, err;
};

// Runs orxtool in the test's folder with the arguments as given to a shell.
ToolRun orxtool(const std::string &arguments);

std::string text_of(const std::string &path);

// A PNG's pixels as RGB; width 0 when it cannot be read.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t *at(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * width + x)]; }
};
RgbImage read_png_rgb(const std::string &path);
