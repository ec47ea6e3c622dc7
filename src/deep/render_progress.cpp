// The whole render's progress (deep/render_progress.h). The costs of the
// passes after the first are rough factors measured on chaotic squares
// (the seahorse squares of tests/deep/locations.txt): a point in doubt
// costs the pair passes about LATER_COST first-pass points (every iteration
// perturbed in pairs, no bilinear steps), and the points a later pass
// leaves in doubt cost the passes after it about NEXT_COST of its own
// points each (more bits, then their own orbits).
#include "deep/render_progress.h"

#include <algorithm>

namespace {

constexpr double LATER_COST = 20;
constexpr double NEXT_COST = 4;
constexpr double FRACTION_BEFORE_END = 0.99;

double seconds_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void report(RenderProgress &p, double fraction, double left) {
    p.shown = std::max(p.shown, std::min(fraction, 1.0));
    if (p.options->progress != nullptr)
        p.options->progress(p.options->context, DeepProgress{p.stage, p.shown, left});
}

}  // namespace

void progress_start(RenderProgress &p, const DeepOptions &options) {
    p = RenderProgress{};
    p.options = &options;
    p.start = p.stage_start = p.band_start = std::chrono::steady_clock::now();
}

void progress_stage(RenderProgress &p, DeepStage stage, long points, double after) {
    p.stage = stage;
    p.points = points;
    p.stage_start = std::chrono::steady_clock::now();
    if (stage != DEEP_STAGE_REFERENCE || !p.first_reference)
        p.after = after;
    if (stage != DEEP_STAGE_REFERENCE)
        p.first_reference = false;
}

void progress_step(RenderProgress &p, long done, long total, long doubtful) {
    if (done <= 0 || total <= 0)
        return;
    auto now = std::chrono::steady_clock::now();
    double stage = seconds_between(p.stage_start, now);
    double left = stage * static_cast<double>(total - done) / static_cast<double>(done);
    if (p.points > 0) {
        // The points done so far, their time each, and the share in doubt.
        double points_done = static_cast<double>(p.points) * static_cast<double>(done) / static_cast<double>(total);
        double per_point = stage / points_done;
        double in_doubt = static_cast<double>(doubtful) / points_done * static_cast<double>(p.points);
        p.after = in_doubt * per_point * (p.stage == DEEP_STAGE_POINTS ? LATER_COST : NEXT_COST);
    } else if (p.first_reference) {
        // Nothing is known of the first pass yet: taken to cost what the
        // reference does.
        p.after = stage + left;
    }
    double spent = seconds_between(p.start, now);
    left += p.after;
    if (p.bands_after > 0 && !p.first_reference)
        left += p.bands_after * (seconds_between(p.band_start, now) + left);
    // 100 % only at the end: a stage's last step may still be followed by
    // another whose need it could not know.
    report(p, std::min(spent / (spent + left), FRACTION_BEFORE_END), left);
}

void progress_band(RenderProgress &p, int bands_after) {
    p.band_start = std::chrono::steady_clock::now();
    p.bands_after = bands_after;
}

void progress_finish(RenderProgress &p) { report(p, 1.0, 0.0); }

double progress_after(const RenderProgress &p) { return p.after; }
