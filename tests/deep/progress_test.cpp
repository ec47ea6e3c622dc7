// The whole render's progress fed a made-up sequence of stages on a clock
// of the test's own, so that what a user would see of the bar and the time
// left is checked against the time the sequence truly took: the fraction
// never goes back nor stands still, reaches 1 once at the end, keeps near
// the share of the time spent, and the time left stays near the truth once
// a tenth of the time has gone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "deep/render_progress.h"

namespace {

using Clock = RenderProgress::Clock;

Clock::time_point fake_now;
Clock::time_point fake_clock() { return fake_now; }

void advance(double seconds) {
    fake_now += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

struct Seen {
    double t;
    DeepProgress progress;
};

std::vector<Seen> *seen_into = nullptr;
Clock::time_point seen_from;

void on_progress(void *, const DeepProgress &p) {
    seen_into->push_back({std::chrono::duration<double>(fake_now - seen_from).count(), p});
}

// A stage of a made-up render: its points (a reference: 0), the seconds it
// takes, the share of its points it leaves in doubt, and how many steps it
// reports. A first pass whose rows are left to the pairs reports all of
// them in doubt in one last step of no time (`left_rest`).
struct Stage {
    DeepStage stage;
    long points;
    double seconds;
    double doubt;
    int steps;
    long left_rest = 0;
};

struct Render {
    const char *name;
    int bands;
    std::vector<Stage> stages;  // of each band; the first reference comes before
};

// Runs the render on the fake clock; returns its seconds.
double play(const Render &r, double reference_seconds, std::vector<Seen> &seen) {
    DeepOptions options;
    options.progress = on_progress;
    seen_into = &seen;
    RenderProgress p;
    p.now = fake_clock;
    seen_from = fake_now;
    progress_start(p, options);
    const int steps = 10;
    for (int k = 1; k <= steps; ++k) {
        advance(reference_seconds / steps);
        progress_step(p, k * 1000L, steps * 1000L);
    }
    for (int band = 0; band < r.bands; ++band) {
        progress_band(p, r.bands - band - 1);
        for (const Stage &s : r.stages) {
            progress_stage(p, s.stage, s.points);
            for (int k = 1; k <= s.steps; ++k) {
                advance(s.seconds / s.steps);
                long done = s.points > 0 ? s.points * k / s.steps : 1000L * k;
                long total = s.points > 0 ? s.points : 1000L * s.steps;
                progress_step(p, done, total, std::lround(s.doubt * static_cast<double>(done)));
            }
            if (s.left_rest > 0)
                progress_step(p, s.points, s.points, std::lround(s.doubt * static_cast<double>(s.points)) + s.left_rest);
        }
    }
    progress_finish(p);
    return std::chrono::duration<double>(fake_now - seen_from).count();
}

// The sequences below are shaped on renders of 401 x 401 points, but each
// pass's time per point is set away from the prior it starts from (the
// pairs at twice theirs), so that only what is measured keeps up.
// Chaotic: the 80-bit sample of rows costs 0.2 ms a point and leaves 95 % in
// doubt, the rest left to the pairs (0.15 ms a point here), then four
// doubles, 320 bits and the tiles on what each leaves.
const Render CHAOTIC{"chaotic", 1,
                     {{DEEP_STAGE_POINTS, 160000, 0, 0, 0},
                      {DEEP_STAGE_POINTS, 10000, 2.0, 0.95, 2, 140000},
                      {DEEP_STAGE_REFERENCE, 0, 0.3, 0, 5},
                      {DEEP_STAGE_NARROW, 159500, 24.0, 0.025, 10},
                      {DEEP_STAGE_REFERENCE, 0, 0.5, 0, 5},
                      {DEEP_STAGE_QUAD, 3988, 6.0, 0.005, 10},
                      {DEEP_STAGE_FINE, 20, 0.5, 0.2, 10},
                      {DEEP_STAGE_REPAIR, 4, 0.2, 0, 4}}};
// Beside a minibrot: half the time in the passes after the pairs.
const Render LATE{"late", 1,
                  {{DEEP_STAGE_POINTS, 160000, 0, 0, 0},
                   {DEEP_STAGE_POINTS, 10000, 2.0, 0.9, 2, 144000},
                   {DEEP_STAGE_REFERENCE, 0, 0.2, 0, 5},
                   {DEEP_STAGE_NARROW, 153000, 24.0, 0.08, 10},
                   {DEEP_STAGE_REFERENCE, 0, 0.2, 0, 5},
                   {DEEP_STAGE_QUAD, 12240, 12.0, 0.02, 10},
                   {DEEP_STAGE_FINE, 245, 6.0, 0, 10}}};
// All inside: a sample of rows, then the rest in 80-bit, nothing in doubt,
// in two bands.
const Render INSIDE{"inside", 2,
                    {{DEEP_STAGE_POINTS, 80000, 0, 0, 0},
                     {DEEP_STAGE_POINTS, 5000, 4.0, 0, 2},
                     {DEEP_STAGE_POINTS, 75000, 60.0, 0, 20}}};

TEST(DeepProgressEstimate, TheBarAndTheTimeLeftFollowTheWork) {
    for (const Render &r : {CHAOTIC, LATE, INSIDE}) {
        std::vector<Seen> seen;
        double total = play(r, 0.1, seen);
        ASSERT_GE(seen.size(), 10U) << r.name;
        int ones = 0;
        for (size_t k = 0; k < seen.size(); ++k) {
            const Seen &s = seen[k];
            std::string at = std::string(r.name) + " at " + std::to_string(s.t) + " s";
            ones += s.progress.fraction == 1.0;
            // Never back, and never standing still while time goes on.
            if (k > 0 && s.t > seen[k - 1].t && seen[k - 1].progress.fraction < 0.99) {
                EXPECT_GT(s.progress.fraction, seen[k - 1].progress.fraction) << at;
            } else if (k > 0) {
                EXPECT_GE(s.progress.fraction, seen[k - 1].progress.fraction) << at;
            }
            if (k + 1 == seen.size())
                break;
            EXPECT_LT(s.progress.fraction, 1.0) << at;
            EXPECT_GE(s.progress.seconds_left, 0.0) << at;
            double real_left = total - s.t;
            if (s.t < total / 10 || real_left < total / 50)
                continue;
            EXPECT_NEAR(s.progress.fraction, s.t / total, 0.15) << at;
            EXPECT_LE(s.progress.seconds_left, 1.5 * real_left) << at;
            EXPECT_GE(s.progress.seconds_left, real_left / 1.5) << at;
        }
        EXPECT_EQ(ones, 1) << r.name;
        EXPECT_EQ(seen.back().progress.fraction, 1.0) << r.name;
        EXPECT_EQ(seen.back().progress.seconds_left, 0.0) << r.name;
    }
}

}  // namespace
