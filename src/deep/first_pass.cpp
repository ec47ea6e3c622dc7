// The rows of the first pass as parts of the engine's run_parts, a few per
// thread in each run, with the progress, the cancel test and the rows done
// between runs. A point's offset from the centre is k (s / 2) with
// k = 2 i - (size - 1), one rounding in 80-bit; s / 2 is exact.
#include "deep/first_pass.h"

#include "engine/workers.h"

namespace {

struct Rows {
    const PointWork *work;
    PointResult (*point)(const PointWork &, long double, long double);
    int size;
    long double half;  // s / 2
    DeepPicture *picture;
    int first;  // the row of part 0, of those held
};

// Row j of those held, row first_row + j of the grid.
void render_row(const Rows &r, int j) {
    int grid_row = r.picture->first_row + j;
    long double dc_im = r.work->offset_im - static_cast<long double>(2 * grid_row - (r.size - 1)) * r.half;
    size_t at = static_cast<size_t>(j) * static_cast<size_t>(r.size);
    for (int i = 0; i < r.size; ++i, ++at) {
        long double dc_re = r.work->offset_re + static_cast<long double>(2 * i - (r.size - 1)) * r.half;
        PointResult p = r.point(*r.work, dc_re, dc_im);
        keep_point(*r.picture, at, p, r.work->smooth);
    }
}

long row_part(const void *context, int part) {
    const Rows &rows = *static_cast<const Rows *>(context);
    int j = rows.first + part;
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

bool first_pass(const PointWork &work, DeepMethod method, long double spacing, RenderRun &run) {
    DeepPicture &picture = *run.picture;
    Rows rows{&work, method == DEEP_DIRECT ? direct_point : perturbed_point, picture.size, spacing / 2, &picture, 0};
    progress_stage(run.progress, DEEP_STAGE_POINTS, static_cast<long>(picture.rows) * picture.size);
    long doubtful = 0;
    for (int first = 0; first < picture.rows; first += parts_per_run()) {
        if (run_cancelled(run))
            return false;
        int parts = picture.rows - first < parts_per_run() ? picture.rows - first : parts_per_run();
        rows.first = first;
        run_parts(row_part, &rows, parts);
        report_rows(run, picture.first_row + first, picture.first_row + first + parts);
        doubtful += doubtful_in_rows(picture, first, first + parts);
        progress_step(run.progress, first + parts, picture.rows, doubtful);
    }
    return true;
}
