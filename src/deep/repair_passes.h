// The passes after the first: the points the first pass left in doubt
// computed again at more bits, each pass handing on only what it leaves in
// doubt: pairs of doubles, four doubles (deep/quad_lanes.h), MPFR deltas
// at FINE_BITS (deep/fine.h), then rounds of tiles against
// references of their own neighbourhood, down to a point's own MPFR orbit.
#pragma once

#include "deep/render_run.h"

#include "deep/quad_lanes.h"
#include "deep/reference.h"

class ExactGrid;

// The first reference computed again for the passes after the first, kept
// from one band of a render to the next (0: not yet computed).
struct RepairCache {
    ReferenceOrbit pairs{}, fine{};
    int32_t pairs_limit = 0, fine_limit = 0;
    QuadReference quad{};  // fine's parts as four doubles, as far as fine goes
    int32_t quad_limit = 0;
};

// The doubtful points of run.picture (the rows it holds) computed again,
// each at its exact grid point (deep/exact_grid.h); `spacing` is the grid's
// in 80-bit. False when the run was cancelled.
bool repair_passes(const SquareNumbers &n, const ExactGrid &grid, long double spacing, RenderRun &run,
                   RepairCache &cache);
