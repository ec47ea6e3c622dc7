// The first pass of a deep render: every point of the grid, row by row, in
// 80-bit (directly, or by perturbation against the reference orbit with
// bilinear steps), on the engine's worker threads, the rows reported as
// they finish. What it leaves in doubt goes to deep/repair_passes.h.
#pragma once

#include "deep/point.h"
#include "deep/render_run.h"

// The rows the picture holds of the grid of picture.size points a side at
// `spacing`: point (i, j) has
// dc = work.offset + ((2 i - (size - 1)) s/2, ((size - 1) - 2 j) s/2),
// in units of 2^work.scaled->exponent where the work is scaled (spacing is
// then s in those units too).
// False when the run was cancelled.
bool first_pass(const PointWork &work, DeepMethod method, long double spacing, RenderRun &run);
