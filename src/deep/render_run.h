// What the passes of one deep render share: the square's numbers at the
// working precision, the options and the picture being filled, and the one
// progress of the whole computation (deep/render_progress.h). The passes
// themselves are deep/first_pass.h and deep/repair_passes.h; deep_render
// (deep/deep_render.cpp) runs them in turn.
#pragma once

#include <chrono>
#include <cstddef>

#include "deep/deep.h"
#include "deep/mpfr_value.h"
#include "deep/point.h"
#include "deep/render_progress.h"

// The square's numbers, rounded once to the working precision.
struct SquareNumbers {
    explicit SquareNumbers(mpfr_prec_t bits) : re(bits), im(bits), span(bits) {}
    Mpfr re, im;  // the centre
    Mpfr span;    // the side
};

struct RenderRun {
    const DeepOptions *options;
    DeepPicture *picture;
    RenderProgress progress;
    std::chrono::steady_clock::time_point start;
    // Below the range of long double (deep/scaled_point.h): the units of
    // the picture's deltas; nullptr above it.
    const ScaledWork *scaled = nullptr;
    // The first pass left every point to the pairs (first_pass.cpp): plain
    // doubles take them before the pairs, which take only those the doubles
    // leave in doubt. Set before the repair passes start, read by them.
    bool doubles_first = false;
};

// A point's result into the picture.
inline void keep_point(DeepPicture &picture, size_t at, const PointResult &p, bool smooth) {
    picture.counts[at] = p.count;
    picture.doubtful[at] = p.doubtful;
    if (smooth)
        picture.smooth[at] = p.smooth;
}

// Parts handed to run_parts at once: enough for every thread to keep busy
// while the slowest part of the run finishes, few enough that the progress
// and the cancel test are seen often.
int parts_per_run(void);

double seconds_since(std::chrono::steady_clock::time_point start);

// Whether the caller asked the work to stop (DeepOptions::cancel); once
// asked, the answer stays yes for the rest of the run.
bool run_cancelled(RenderRun &run);

// The call of a reference orbit's ReferenceTick (deep/reference.h) whose
// context is a RenderRun: the orbit's progress, and false once the run is
// cancelled.
bool reference_tick(void *context, long done, long limit);

// Rows first ... end - 1 hold their counts now, or new ones.
void report_rows(const RenderRun &run, int first, int end);
