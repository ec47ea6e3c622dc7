// A deep picture computed in the window: the square rendered on the
// window's grid with the progress and the time left in the title, the rows
// drawn as they finish, the interrupt menu on Print Screen, and the window
// kept alive throughout. Also the one-point renders of the dipstick and the
// smooth values of an .orx picture.
#pragma once

#include <string>

#include "deep/deep.h"

enum DeepComputeResult {
    DEEP_COMPUTED,  // picture holds the grid
    DEEP_STOPPED,   // GO BACK TO FILE MENU was chosen: nothing is kept
    DEEP_FAILED,    // the square cannot be rendered: why says so
};

// The square on a grid of 401 points, with smooth values; `drawn` says
// whether the rows are drawn on the picture as they come, `interruptible`
// whether Print Screen opens the interrupt menu (else the handler in force
// stays). The title names `name`.
DeepComputeResult compute_deep_picture(const DeepSquare &square, const char *name, bool drawn,
                                       bool interruptible, DeepPicture &picture, std::string &why);

// The count of the one point at the centre of `square` (a square of two
// spacings about it, on a grid of three points), iterated as a deep
// picture's points are, up to the square's depth; -1 with why when it
// cannot be rendered.
int32_t deep_point_count(const DeepSquare &square, std::string &why);
