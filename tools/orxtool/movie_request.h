// What orxtool movie was asked for, shared by the files of the command:
// the path (movie_path.h), the frames and key frames (movie_frames.h,
// movie_keys.h) and the film (movie_film.h).
#pragma once

#include <cstdint>

#include "colouring.h"
#include "palette_option.h"
#include "parts.h"

struct DensityCurve;

struct MovieRequest {
    char *picture = nullptr, *dir = nullptr;
    int16_t size = 0, samples = 1, fps = 25;
    long frames = 0;
    bool resume = false, video = true, force = false;
    bool keyframes = false, assemble = false;
    bool check = false;  // --check: refuse what the run would refuse, make nothing
    Part part{0, 0};  // n 0: the whole film in this process
    PaletteChoice palette;
    ColouringChoice colouring;
    // --to: past the picture to a deep PNG (one word) or a square given by
    // its numbers (three), with --depth for the depth there.
    char *to[3] = {nullptr, nullptr, nullptr};
    int to_words = 0;
    long to_depth = 0;
    // With --density auto: the film's densities along its path
    // (movie_density.h), set once the path is known.
    const DensityCurve *density = nullptr;
};
