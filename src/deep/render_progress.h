// The progress of a whole deep render as one fraction with the time left:
// the reference orbit, the first pass and every pass after it, so that a
// progress line reaches 100 % once, at the end.
//
// The passes cannot be known before they run (how many points the first
// pass leaves in doubt, how long their orbits last), so the estimate is
// remade as each stage goes: the time left in the running stage from its
// own pace, plus an estimate of the stages after it from what is known so
// far (the running stage's time per point and the share of its points it
// left in doubt). The fraction shown is the time spent over the time spent
// plus the time left, and never goes back.
#pragma once

#include <chrono>

#include "deep/deep.h"

struct RenderProgress {
    const DeepOptions *options = nullptr;
    std::chrono::steady_clock::time_point start, stage_start;
    DeepStage stage = DEEP_STAGE_REFERENCE;
    long points = 0;        // the points of the running stage (0: a reference)
    double after = 0;       // seconds the stages after it are estimated to take
    bool first_reference = true;
    double shown = 0;       // the fraction last reported
    // Of a render in bands: when the running band began, and the bands
    // after it (each taken to cost what this one is estimated to).
    std::chrono::steady_clock::time_point band_start;
    int bands_after = 0;
};

void progress_start(RenderProgress &p, const DeepOptions &options);
// A stage begins with its points (0 for a reference orbit); `after`: the
// estimate of the stages after it, for a reference computed again.
void progress_stage(RenderProgress &p, DeepStage stage, long points, double after = 0);
// done of total of the running stage; doubtful: the points among those done
// left in doubt.
void progress_step(RenderProgress &p, long done, long total, long doubtful = 0);
// A band of the grid begins, with so many bands after it.
void progress_band(RenderProgress &p, int bands_after);
// Reports 100 %.
void progress_finish(RenderProgress &p);
// The estimate of the stages after the running one, as progress_step last
// made it.
double progress_after(const RenderProgress &p);
