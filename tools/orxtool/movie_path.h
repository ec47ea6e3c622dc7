// The path of a film: from the overview (or the oldest readable picture)
// down a chain to its last picture, the logarithm of the span moving evenly,
// so that the zoom speed is even. Frames and key frames are squares on it.
#pragma once

#include <vector>

#include "render.h"
#include "store/chain.h"

struct Journey {
    std::vector<RenderSquare> keys;  // the chain's pictures, the overview first
    std::vector<long double> log_span;
};

// false when a picture of the chain has no area.
bool make_journey(const PictureChain &chain, Journey &journey);
// Frame f of n: the first is the first picture's square, the last the last's.
RenderSquare frame_square(const Journey &journey, long f, long n);
// The square of the path whose span has the logarithm target (between the
// first picture's and the last's).
RenderSquare square_at(const Journey &journey, long double target);
