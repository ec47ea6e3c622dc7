// One line rewritten in place; the estimate is the time per unit so far
// times the units left, which is what a user can check against the clock.
#include "progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

const char *progress_label = "";
const char *progress_unit = "";
bool progress_shown;
std::chrono::steady_clock::time_point progress_start;

void format_time(double seconds, char *text, size_t size) {
    long s = static_cast<long>(seconds + 0.5);
    if (s >= 3600)
        std::snprintf(text, size, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, size, "%ld:%02ld", s / 60, s % 60);
}

}  // namespace

void progress_begin(const char *label, const char *unit) {
    progress_label = label;
    progress_unit = unit;
    progress_shown = false;
    progress_start = std::chrono::steady_clock::now();
}

void progress_show(long done, long total) {
    if (isatty(STDERR_FILENO) == 0 || total <= 0)
        return;
    double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - progress_start).count();
    char left[32] = "--:--";
    if (done > 0)
        format_time(spent / static_cast<double>(done) * static_cast<double>(total - done), left, sizeof left);
    std::fprintf(stderr, "\r%s: %ld of %ld %s (%3ld%%), %s left   ", progress_label, done, total,
                 progress_unit, 100 * done / total, left);
    std::fflush(stderr);
    progress_shown = true;
}

void progress_show_fraction(const char *what, double fraction, double seconds_left) {
    if (isatty(STDERR_FILENO) == 0)
        return;
    char left[32] = "--:--";
    if (fraction > 0)
        format_time(seconds_left, left, sizeof left);
    // Padded to the longest `what`, so that a shorter one leaves nothing of it.
    std::fprintf(stderr, "\r%s: %3d%%, %s left (%-36s)", progress_label, static_cast<int>(100 * fraction), left,
                 what);
    std::fflush(stderr);
    progress_shown = true;
}

void progress_end(void) {
    if (progress_shown)
        std::fputc('\n', stderr);
    progress_shown = false;
}
