// The rows of the first pass as parts of the engine's run_parts, a few per
// thread in each run, with the progress, the cancel test and the rows done
// between runs. A point's offset from the centre is k (s / 2) with
// k = 2 i - (size - 1), one rounding in 80-bit; s / 2 is exact.
//
// Where the narrow lanes can take every point instead (narrow_first_fits),
// a probe goes first: every PROBE_STRIDE-th point of every PROBE_STRIDE-th
// row held. When at least NARROW_FIRST_DOUBT of those points come out in
// doubt, the orbits are chaotic enough that the 80-bit pass would hand on
// many points that the pairs must take again anyway, and its bilinear
// steps skip little: the other points are left to the pair passes (marked
// in doubt, count 0), whose narrow lanes take several points at once
// (docs/deep_speed.md). Else every row goes through the 80-bit pass, the
// probed points again among them (the same results: a point's orbit does
// not depend on the others).
//
// Where the reference itself never escapes (its orbit reaches the depth
// below 2), the square is centred in the inside, where points run to the
// depth: there the 80-bit pass watches its orbits for attracting cycles
// (perturbed_point_watched), elsewhere not, the watch costing about what
// a step does (docs/deep_numerics.md, "Interior points"). The probe does
// not watch: the choice between the 80-bit pass and the lanes stays the
// doubt's of plain orbits.
#include "deep/first_pass.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "deep/interior.h"
#include "deep/narrow_lanes.h"
#include "deep/scaled_point.h"
#include "engine/workers.h"

namespace {

struct Rows {
    const PointWork *work;
    PointResult (*point)(const PointWork &, long double, long double);
    int size;
    long double half;  // s / 2
    DeepPicture *picture;
    int first;   // the row of part 0, of those held
    int stride;  // between the rows of parts k and k + 1
    int columns = 1;  // between the points of a row computed (1: every point)
};

// Row j of those held, row first_row + j of the grid.
void render_row(const Rows &r, int j) {
    int grid_row = r.picture->first_row + j;
    long double dc_im = r.work->offset_im - static_cast<long double>(2 * grid_row - (r.size - 1)) * r.half;
    size_t row = static_cast<size_t>(j) * static_cast<size_t>(r.size);
    for (int i = 0; i < r.size; i += r.columns) {
        size_t at = row + static_cast<size_t>(i);
        long double dc_re = r.work->offset_re + static_cast<long double>(2 * i - (r.size - 1)) * r.half;
        PointResult p = r.point(*r.work, dc_re, dc_im);
        keep_point(*r.picture, at, p, r.work->smooth);
    }
}

long row_part(const void *context, int part) {
    const Rows &rows = *static_cast<const Rows *>(context);
    int j = rows.first + part * rows.stride;
    render_row(rows, j);
    long iterations = 0;
    const int32_t *counts = rows.picture->counts.data() + static_cast<size_t>(j) * rows.size;
    for (int i = 0; i < rows.size; ++i)
        iterations += counts[i];
    return iterations;
}

long doubtful_in_rows(const DeepPicture &picture, int first, int end) {
    long n = 0;
    for (size_t at = static_cast<size_t>(first) * picture.size; at < static_cast<size_t>(end) * picture.size; ++at)
        n += picture.doubtful[at];
    return n;
}

}  // namespace

namespace {

enum { PROBE_STRIDE = 16 };
constexpr double NARROW_FIRST_DOUBT = 0.04;

// The pairs of doubles carry dc as a normal double from this spacing up
// (what its low part loses below the range of double is within the pairs'
// bound of a step's underflow).
constexpr long double NARROW_FIRST_SPACING = 0x1p-1020L;

// Whether the pair passes could take every point: not for smooth pictures,
// whose escape values the 80-bit pass gives from its own orbits (so that a
// picture is the same on every processor); ORX_DEEP_FIRST=80 keeps the
// 80-bit pass for all points, =narrow leaves every row to the pairs.
bool narrow_first_fits(DeepMethod method, long double spacing, const RenderRun &run) {
    const char *v = std::getenv("ORX_DEEP_FIRST");
    if (v != nullptr && std::strcmp(v, "80") == 0)
        return false;
    return method != DEEP_DIRECT && run.options->repair && !run.options->smooth && spacing >= NARROW_FIRST_SPACING &&
           narrow_lanes_in_use();
}

bool narrow_first_forced() {
    const char *v = std::getenv("ORX_DEEP_FIRST");
    return v != nullptr && std::strcmp(v, "narrow") == 0;
}

// The rows of parts 0 ... parts - 1 (rows.first + k rows.stride of those
// held), in runs, reported as they finish when `report`; the doubtful
// points among them added to `doubtful`.
bool run_rows(Rows &rows, int parts, bool report, RenderRun &run, long &doubtful) {
    DeepPicture &picture = *run.picture;
    int from = rows.first;
    for (int first = 0; first < parts; first += parts_per_run()) {
        if (run_cancelled(run))
            return false;
        int count = parts - first < parts_per_run() ? parts - first : parts_per_run();
        rows.first = from + first * rows.stride;
        run_parts(row_part, &rows, count);
        for (int k = 0; k < count; ++k)
            doubtful += doubtful_in_rows(picture, rows.first + k * rows.stride, rows.first + k * rows.stride + 1);
        if (report)
            report_rows(run, picture.first_row + rows.first, picture.first_row + rows.first + count);
        progress_step(run.progress, first + count, parts, doubtful);
    }
    rows.first = from;
    return true;
}

// Whether point i of row j (of those held) is one the probe computes.
bool probed_point(int j, int i) { return j % PROBE_STRIDE == 0 && i % PROBE_STRIDE == 0; }

// Every point but the probed ones (all of them when `forced`) in doubt with
// count 0, for the pair passes; the rows reported in the runs the 80-bit
// pass would have.
void leave_to_pairs(const Rows &rows, bool forced, RenderRun &run, long doubtful) {
    DeepPicture &picture = *run.picture;
    for (int j = 0; j < picture.rows; ++j) {
        size_t at = static_cast<size_t>(j) * static_cast<size_t>(rows.size);
        for (int i = 0; i < rows.size; ++i, ++at)
            if (forced || !probed_point(j, i)) {
                keep_point(picture, at, PointResult{0, 0.0, true}, rows.work->smooth);
                ++doubtful;
            }
    }
    for (int first = 0; first < picture.rows; first += parts_per_run()) {
        int end = picture.rows - first < parts_per_run() ? picture.rows : first + parts_per_run();
        report_rows(run, picture.first_row + first, picture.first_row + end);
    }
    progress_step(run.progress, picture.rows, picture.rows, doubtful);
}

// The probe's points in 80-bit, how many and how many of them in doubt.
bool probe(Rows &rows, RenderRun &run, long &probed, long &doubtful) {
    const DeepPicture &picture = *run.picture;
    int parts = (picture.rows + PROBE_STRIDE - 1) / PROBE_STRIDE;
    progress_stage(run.progress, DEEP_STAGE_POINTS,
                   static_cast<long>(parts) * ((rows.size + PROBE_STRIDE - 1) / PROBE_STRIDE));
    rows.stride = PROBE_STRIDE;
    rows.columns = PROBE_STRIDE;
    long ignored = 0;
    bool done = run_rows(rows, parts, false, run, ignored);
    rows.stride = 1;
    rows.columns = 1;
    for (int j = 0; j < picture.rows; j += PROBE_STRIDE)
        for (int i = 0; i < rows.size; i += PROBE_STRIDE) {
            ++probed;
            doubtful += picture.doubtful[static_cast<size_t>(j) * static_cast<size_t>(rows.size) + static_cast<size_t>(i)];
        }
    return done;
}

// Whether the reference's orbit never escapes: it reaches the depth, its
// last value below 2.
bool reference_stays(const PointWork &work) {
    const ReferenceOrbit &o = *work.orbit;
    size_t last = static_cast<size_t>(o.length);
    return o.length >= work.depth && o.re[last] * o.re[last] + o.im[last] * o.im[last] < 4.0L;
}

// The 80-bit pass's point: watched where the reference never escapes.
PointResult (*point_of(const PointWork &work, DeepMethod method))(const PointWork &, long double, long double) {
    if (method == DEEP_DIRECT)
        return direct_point;
    if (work.scaled != nullptr)
        return scaled_point;
    return interior_in_use() && reference_stays(work) ? perturbed_point_watched : perturbed_point;
}

}  // namespace

bool first_pass(const PointWork &work, DeepMethod method, long double spacing, RenderRun &run) {
    DeepPicture &picture = *run.picture;
    Rows rows{&work, point_of(work, method), picture.size, spacing / 2, &picture, 0, 1};
    progress_stage(run.progress, DEEP_STAGE_POINTS, static_cast<long>(picture.rows) * picture.size);
    long doubtful = 0;
    // Below the range of long double the pairs do not run; ORX_DEEP_FIRST=narrow
    // leaves every row to the passes after the first there (the four
    // doubles, the fine pass, the rounds).
    bool plain = work.scaled == nullptr;
    if (plain ? !narrow_first_fits(method, spacing, run) : !(run.options->repair && narrow_first_forced()))
        return run_rows(rows, picture.rows, true, run, doubtful);
    bool forced = !plain || narrow_first_forced();
    long probed = 0;
    if (!forced) {
        // Unwatched, so that the choice is the one the doubt of plain
        // orbits makes: proofs would take the probe's inside points out
        // of its doubt and hand squares the lanes take faster to the
        // 80-bit pass.
        PointResult (*watched)(const PointWork &, long double, long double) = rows.point;
        rows.point = perturbed_point;
        bool done = probe(rows, run, probed, doubtful);
        rows.point = watched;
        if (!done)
            return false;
    }
    if (forced || static_cast<double>(doubtful) >= NARROW_FIRST_DOUBT * static_cast<double>(probed)) {
        leave_to_pairs(rows, forced, run, forced ? 0 : doubtful);
        run.doubles_first = plain;
        return !run_cancelled(run);
    }
    doubtful = 0;
    progress_stage(run.progress, DEEP_STAGE_POINTS, static_cast<long>(picture.rows) * rows.size);
    return run_rows(rows, picture.rows, true, run, doubtful);
}
