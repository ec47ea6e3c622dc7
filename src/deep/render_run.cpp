// The helpers every pass of a deep render shares (deep/render_run.h).
#include "deep/render_run.h"

#include "engine/workers.h"

int parts_per_run(void) {
    int parts = 4 * worker_threads();
    // Three threads give 12 parts, raised to 16; five give 20, kept unless over RUN_PARTS_MAX.
    return parts < 16 ? 16 : parts > RUN_PARTS_MAX ? int{RUN_PARTS_MAX} : parts;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool run_cancelled(RenderRun &run) {
    // The yes is kept in the picture, so the callback is not asked again after it.
    if (!run.picture->cancelled && run.options->cancel != nullptr)
        run.picture->cancelled = run.options->cancel(run.options->context);
    return run.picture->cancelled;
}

bool reference_tick(void *context, long done, long limit) {
    RenderRun &run = *static_cast<RenderRun *>(context);
    // Progress comes first, so even the tick that stops the orbit is counted.
    progress_step(run.progress, done, limit);
    return !run_cancelled(run);
}

void report_rows(const RenderRun &run, int first, int end) {
    // An empty range, first == end, makes no call.
    if (run.options->rows_done != nullptr && first < end)
        run.options->rows_done(run.options->context, first, end);
}
