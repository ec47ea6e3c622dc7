// The smooth colouring options that png, movie and deep share (--smooth,
// --density D|auto, --offset O) and the text a smooth image's PNG says them in.
#pragma once

#include <cstddef>

#include "display/smooth_colour.h"
#include "render.h"

struct ColouringChoice {
    bool smooth = false;
    bool tuned = false;      // --density or --offset given
    bool automatic = false;  // --density auto: settled from the picture's values
    SmoothColouring colouring;
    // For the PNG: "smooth, density D, offset O", with "D (auto)" once an
    // automatic density is settled.
    char text[96] = "";
};

enum OptionTaken { OPTION_NOT_MINE, OPTION_TAKEN, OPTION_BAD };

// Takes argv[i] when it is one of the options, with its value (i moves past
// it); OPTION_BAD after saying what is wrong, with usage.
OptionTaken take_colouring_option(int argc, char **argv, int &i, ColouringChoice &choice,
                                  const char *usage);
// Once every argument is read: --density and --offset only with --smooth.
// Fills the text. EXIT_DONE or the usage error.
int finish_colouring(ColouringChoice &choice, const char *usage);
// With --density auto: the density auto_density finds in values (n of them,
// no_escape for the points inside), written into the text. Else nothing.
void settle_density(ColouringChoice &choice, const double *values, size_t n);
// The density given, written into the text (a film's frames, each its own).
void settle_density_to(ColouringChoice &choice, double density);
// With --density auto: settled from the continuous values of the square's
// 401 x 401 points, the picture's own grid, so that a render of the square
// at any size, or in parts, is coloured alike. Else nothing.
void settle_square_density(ColouringChoice &choice, const RenderSquare &square);
// The choice for the renderer: nullptr colours by count.
const SmoothColouring *smooth_colouring(const ColouringChoice &choice);
// The PNG's colouring text, or nullptr when coloured by count (no chunk).
const char *colouring_text(const ColouringChoice &choice);
