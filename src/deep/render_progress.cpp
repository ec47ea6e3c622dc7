// The whole render's progress (deep/render_progress.h).
//
// A pass that has not run yet is priced by a factor over the time per
// point of the pass before it, and its points in doubt by a share of its
// own points. Both are priors only: once a pass has done some points its
// own figures replace them. They were measured with 4 threads on 401 x 401
// points of seahorse_50, seahorse_300 and minibrot_100 of
// tests/deep/locations.txt (pairs over the first pass's 80-bit points 0.31
// ... 0.42 per point, four doubles over the pairs 7.4 ... 10.8, 320 bits
// over four doubles 26 ... 36, the tiles' own references over four doubles
// about 27; the pairs left 2.2 ... 7.8 % in doubt, four doubles 0.5 ... 2 %).
#include "deep/render_progress.h"

#include <algorithm>

namespace {

using Clock = RenderProgress::Clock;

// The time per point of a pass not yet run, over its pass before (the
// first pass for the pairs, the four doubles for the tiles).
constexpr double PRIOR_COST[PROGRESS_STAGES] = {0, 0, 0.4, 10, 30, 30};
// The share of its points a pass not yet run is taken to leave in doubt.
constexpr double PRIOR_DOUBT[PROGRESS_STAGES] = {0, 0, 0.03, 0.01, 0.05, 0.25};
constexpr DeepStage PRIOR_BASE[PROGRESS_STAGES] = {DEEP_STAGE_REFERENCE, DEEP_STAGE_REFERENCE, DEEP_STAGE_POINTS,
                                                   DEEP_STAGE_NARROW,    DEEP_STAGE_QUAD,      DEEP_STAGE_QUAD};
// The passes after each, in the order they run (tile rounds: one more).
constexpr DeepStage NEXT_PASS[PROGRESS_STAGES] = {DEEP_STAGE_POINTS, DEEP_STAGE_NARROW, DEEP_STAGE_QUAD,
                                                  DEEP_STAGE_FINE,   DEEP_STAGE_REPAIR, DEEP_STAGE_REPAIR};
// The references a render computes before the pass: the centre's again
// with its low parts for the pairs, with its fine parts for four doubles.
constexpr int REFERENCES_BEFORE[PROGRESS_STAGES] = {0, 1, 2, 3, 3, 3};
// Of the first reference, while nothing is known of the passes: the share
// of the whole it is taken to be (it was 0.4 ... 2 % on the squares above;
// a larger share keeps the bar moving while it runs).
constexpr double REFERENCE_SHARE = 0.05;
constexpr double FRACTION_BEFORE_END = 0.99;

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The running stage's measures as if it ended now.
StageCost running(const RenderProgress &p, Clock::time_point now) {
    return StageCost{seconds_between(p.stage_start, now), p.done * static_cast<double>(p.points),
                     static_cast<double>(p.doubtful), 1};
}

// What the stages of a kind measured, the running one's so far included.
StageCost measured(const RenderProgress &p, DeepStage s, Clock::time_point now) {
    StageCost c = p.costs[s];
    if (s == p.stage) {
        StageCost r = running(p, now);
        c.seconds += r.seconds;
        c.points += r.points;
        c.doubtful += r.doubtful;
        c.runs += 1;
    }
    return c;
}

// Seconds a point of a pass takes: measured, else priced over its base.
double point_seconds(const RenderProgress &p, DeepStage s, Clock::time_point now) {
    StageCost c = measured(p, s, now);
    if (c.points > 0)
        return c.seconds / c.points;
    return PRIOR_COST[s] > 0 ? PRIOR_COST[s] * point_seconds(p, PRIOR_BASE[s], now) : 0;
}

// The share of its points a pass leaves in doubt (at most all of them: the
// first pass may leave rows it did not compute).
double doubt_share(const RenderProgress &p, DeepStage s, Clock::time_point now) {
    StageCost c = measured(p, s, now);
    return c.points > 0 ? std::min(1.0, c.doubtful / c.points) : PRIOR_DOUBT[s];
}

double seconds_a_reference(const RenderProgress &p) {
    const StageCost &c = p.costs[DEEP_STAGE_REFERENCE];
    return c.runs > 0 ? c.seconds / c.runs : 0;
}

// The passes after `pass` for `points` in doubt, with the references
// computed again before them that are not yet.
double passes_after(const RenderProgress &p, DeepStage pass, double points, Clock::time_point now) {
    int references = p.costs[DEEP_STAGE_REFERENCE].runs + (p.stage == DEEP_STAGE_REFERENCE ? 1 : 0);
    double seconds = 0;
    for (int k = 0; k < 4 && points >= 1; ++k) {
        pass = NEXT_PASS[pass];
        for (; references < REFERENCES_BEFORE[pass]; ++references)
            seconds += seconds_a_reference(p);
        seconds += points * point_seconds(p, pass, now);
        points *= doubt_share(p, pass, now);
    }
    return seconds;
}

// The seconds left of the band, the running stage's own from its pace.
double band_left(const RenderProgress &p, Clock::time_point now) {
    double stage = seconds_between(p.stage_start, now);
    double left = p.done > 0 ? stage * (1 - p.done) / p.done : 0;
    if (p.stage == DEEP_STAGE_REFERENCE)
        return left + passes_after(p, p.last_pass, p.pending, now);
    double share = doubt_share(p, p.stage, now);
    if (p.stage != DEEP_STAGE_POINTS)
        return left + passes_after(p, p.stage, share * static_cast<double>(p.points), now);
    // The first pass's rows not yet begun cost what its rows did so far,
    // but for those that will be left in doubt.
    double rest = std::max(0.0, p.band_points - p.band_done - static_cast<double>(p.points));
    return left + rest * point_seconds(p, DEEP_STAGE_POINTS, now) * (1 - share) +
           passes_after(p, DEEP_STAGE_POINTS, share * p.band_points, now);
}

double seconds_left(const RenderProgress &p, Clock::time_point now, double spent) {
    if (p.last_pass == DEEP_STAGE_REFERENCE && p.stage == DEEP_STAGE_REFERENCE) {
        // The first reference: nothing is known of the passes yet.
        double stage = seconds_between(p.stage_start, now);
        return p.done > 0 ? std::max(0.0, stage / p.done / REFERENCE_SHARE - spent) : 0;
    }
    double left = band_left(p, now);
    return left + p.bands_after * (seconds_between(p.band_start, now) + left);
}

void report(RenderProgress &p, double fraction, double left) {
    p.shown = fraction;
    p.left = left;
    if (p.options->progress != nullptr)
        p.options->progress(p.options->context, DeepProgress{p.stage, p.shown, left});
}

}  // namespace

void progress_start(RenderProgress &p, const DeepOptions &options) {
    auto now = p.now;
    p = RenderProgress{};
    p.options = &options;
    p.now = now;
    p.start = p.stage_start = p.band_start = p.shown_at = now();
}

void progress_stage(RenderProgress &p, DeepStage stage, long points) {
    auto now = p.now();
    StageCost r = running(p, now);
    if (p.stage != DEEP_STAGE_REFERENCE) {
        p.last_pass = p.stage;
        p.pending = p.stage == DEEP_STAGE_POINTS ? doubt_share(p, p.stage, now) * p.band_points : r.doubtful;
    }
    if (p.stage == DEEP_STAGE_POINTS)
        p.band_done += r.points;
    p.costs[p.stage] = measured(p, p.stage, now);
    if (stage == DEEP_STAGE_POINTS && p.band_points == 0) {
        p.band_points = static_cast<double>(points);
        p.band_done = 0;
    }
    p.stage = stage;
    p.points = points;
    p.done = 0;
    p.doubtful = 0;
    p.stage_start = now;
}

void progress_step(RenderProgress &p, long done, long total, long doubtful) {
    if (done <= 0 || total <= 0)
        return;
    auto now = p.now();
    p.done = std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
    p.doubtful = doubtful;
    double spent = seconds_between(p.start, now);
    double left = seconds_left(p, now, spent);
    double estimate = spent + left > 0 ? spent / (spent + left) : 0;
    // Behind what was shown: what is left of the bar goes at the pace the
    // time left says, so that it neither goes back nor stalls.
    double dt = seconds_between(p.shown_at, now);
    double paced = p.shown + (1 - p.shown) * (dt + left > 0 ? dt / (dt + left) : 0);
    p.shown_at = now;
    // 100 % only at the end: a stage's last step may still be followed by
    // another whose need it could not know.
    report(p, std::min(std::max(estimate, paced), FRACTION_BEFORE_END), left);
}

void progress_band(RenderProgress &p, int bands_after) {
    p.band_start = p.now();
    p.bands_after = bands_after;
    p.band_points = 0;
    p.band_done = 0;
}

void progress_finish(RenderProgress &p) { report(p, 1.0, 0.0); }
