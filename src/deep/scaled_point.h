// The 80-bit pass below the range of long double. Where a picture's spacing
// is below SCALED_SPACING its points' dc are handed over in units of
// 2^exponent (the spacing near 1), and each orbit keeps its delta z and the
// bound of its error as long double significands of one scale 2^e of its
// own, moved by whole powers of two (exact) as z grows or shrinks, so that
// neither dc nor z nor the bound leaves the range however small they are.
// The reference orbit stays in plain 80-bit values but where they would be
// below the range (ReferenceOrbit::tiny: a centre near a nucleus passes
// near 0 once a period): there its significands are added to the delta's
// for W. The bilinear steps are the plain
// pass's table (built with dc_max in the same units), applied to the
// significands. The error bound: docs/deep_numerics.md, "Below the range of
// long double".
#pragma once

#include "deep/point.h"
#include "deep/reference.h"

struct ScaledWork {
    long exponent;  // a dc handed over is dc_80 2^exponent, and so is c_error
};

// Spacings below this take the scaled pass; at and above it the deltas are
// plain 80-bit values, as they always were.
inline constexpr long double SCALED_SPACING = 1e-4800L;

// As perturbed_point, with dc = (dc_re, dc_im) 2^work.scaled->exponent.
PointResult scaled_point(const PointWork &work, long double dc_re, long double dc_im);

// perturbed_point, or scaled_point where the work is scaled.
inline PointResult delta_point(const PointWork &work, long double dc_re, long double dc_im) {
    return work.scaled != nullptr ? scaled_point(work, dc_re, dc_im) : perturbed_point(work, dc_re, dc_im);
}
