// The progress of a whole deep render as one fraction with the time left:
// the reference orbit, the first pass and every pass after it, so that a
// progress line reaches 100 % once, at the end.
//
// The passes cannot be known before they run (how many points the first
// pass leaves in doubt, how long their orbits last), so the estimate is
// measured as the render goes: each stage reports done of total of its own
// points, its time per point is measured from what it has done (over every
// band, and kept once it ends), and the points each later pass will take
// are the points in doubt seen so far, extrapolated over the running
// stage and then carried down the passes by the share each pass left in
// doubt. Only a pass that has not yet run is priced by a prior factor over
// the pass before it (render_progress.cpp says where they come from).
//
// The fraction shown never goes back and never stalls: when the estimate
// falls behind what was shown, what is left of the bar is taken up at the
// pace the time left says. The progress only follows the render: nothing
// in it decides what the render does.
#pragma once

#include <chrono>

#include "deep/deep.h"

enum { PROGRESS_STAGES = DEEP_STAGE_REPAIR + 1 };

// What the stages of one kind measured once they ended: seconds, points
// done (a reference's iterations), the points they left in doubt, and how
// many ran.
struct StageCost {
    double seconds = 0, points = 0, doubtful = 0;
    int runs = 0;
};

struct RenderProgress {
    using Clock = std::chrono::steady_clock;
    const DeepOptions *options = nullptr;
    Clock::time_point (*now)() = Clock::now;  // a test's own clock in its place
    Clock::time_point start, stage_start, band_start, shown_at;
    DeepStage stage = DEEP_STAGE_REFERENCE;
    long points = 0;         // the points of the running stage (0: a reference)
    double done = 0;         // the share of them done, 0 ... 1
    long doubtful = 0;       // the points among those done left in doubt
    StageCost costs[PROGRESS_STAGES];
    // Of the band's first pass: its points, and those of its runs that
    // ended (a sample of rows first, then the rest).
    double band_points = 0, band_done = 0;
    // The points the last pass of points left in doubt, for the next.
    double pending = 0;
    DeepStage last_pass = DEEP_STAGE_REFERENCE;
    int bands_after = 0;
    double shown = 0;  // the fraction last reported
    double left = 0;   // the seconds left last reported
};

void progress_start(RenderProgress &p, const DeepOptions &options);
// A stage begins with its points (0 for a reference orbit). The first pass
// may begin more than once in a band (a sample of its rows, then the rest):
// its first call gives the band's points.
void progress_stage(RenderProgress &p, DeepStage stage, long points);
// done of total of the running stage; doubtful: the points among those done
// left in doubt.
void progress_step(RenderProgress &p, long done, long total, long doubtful = 0);
// A band of the grid begins, with so many bands after it.
void progress_band(RenderProgress &p, int bands_after);
// Reports 100 %.
void progress_finish(RenderProgress &p);
