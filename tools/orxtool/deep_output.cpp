// The PNG goes through the platform's writer, which makes it in a temporary
// file and renames it into place; the counts take the platform's road for
// files written to a path. orxtool's signal handler removes either while it
// is unfinished.
#include "deep_output.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/smooth.h"
#include "progress.h"
#include "render.h"
#include "platform/platform.h"
#include "state/colours.h"

namespace {

bool write_all(int fd, const std::string &text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string counts_text(int size, const std::vector<int32_t> &counts) {
    std::string text;
    text.reserve(static_cast<size_t>(size) * static_cast<size_t>(size) * 6);
    char number[16];
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            std::snprintf(number, sizeof number, "%d%c", counts[static_cast<size_t>(j) * size + i],
                          i + 1 == size ? '\n' : ' ');
            text += number;
        }
    return text;
}

// One sample's colour.
void sample_colour(const DeepPicture &grid, size_t at, const uint8_t *map, const SmoothColouring *smooth,
                   uint8_t rgb[3]) {
    if (smooth != nullptr) {
        smooth_colour(grid.counts[at] > grid.depth ? no_escape : grid.smooth[at], *smooth, map, rgb);
        return;
    }
    const uint8_t *entry = map + 3 * colour_of_count(grid.counts[at], grid.depth);
    for (int c = 0; c < 3; ++c)
        rgb[c] = entry[c];
}

// One line for the whole computation, naming the stage that runs.
void show_progress(void *, const DeepProgress &progress) {
    static const char *const stages[] = {"reference orbit", "first pass", "points again at 106 bits",
                                         "points again at 128 bits", "points again at 320 bits",
                                         "points against their own references"};
    progress_show_fraction(stages[progress.stage], progress.fraction, progress.seconds_left);
}

}  // namespace

bool render_deep(const DeepParameters &p, int samples, bool smooth, const char *label, DeepPicture &grid) {
    DeepOptions options;
    options.samples = samples;
    options.smooth = smooth;
    options.progress = show_progress;
    progress_begin(label, "");
    std::string error;
    bool ok = deep_render(p.square, p.size, options, grid, error);
    progress_end();
    if (!ok)
        std::fprintf(stderr, "orxtool: %s\n", error.c_str());
    return ok;
}

void picture_values(const DeepPicture &grid, std::vector<double> &values) {
    values.resize(grid.counts.size());
    for (size_t at = 0; at < values.size(); ++at)
        values[at] = grid.counts[at] > grid.depth ? no_escape : grid.smooth[at];
}

void settle_picture_density(ColouringChoice &choice, const DeepPicture &grid, DeepParameters &p) {
    if (!choice.automatic)
        return;
    std::vector<double> values;
    picture_values(grid, values);
    settle_density(choice, values.data(), values.size());
    p.colouring = colouring_text(choice);
}

void colour_counts(const DeepPicture &grid, int samples, const uint8_t *map,
                   const SmoothColouring *smooth, std::vector<uint8_t> &rgb) {
    int size = grid.size / samples;
    rgb.assign(3UL * static_cast<size_t>(size) * static_cast<size_t>(size), 0);
    unsigned n = static_cast<unsigned>(samples * samples);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            unsigned sum[3] = {0, 0, 0};
            for (int b = 0; b < samples; ++b)
                for (int a = 0; a < samples; ++a) {
                    size_t at = static_cast<size_t>(j * samples + b) * grid.size + i * samples + a;
                    uint8_t colour[3];
                    sample_colour(grid, at, map, smooth, colour);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += colour[c];
                }
            uint8_t *out = &rgb[3 * (static_cast<size_t>(j) * size + i)];
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
}

void pixel_counts(const DeepPicture &grid, int samples, std::vector<int32_t> &counts) {
    int size = grid.size / samples, middle = samples / 2;
    counts.resize(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
            counts[static_cast<size_t>(j) * size + i] =
                grid.counts[static_cast<size_t>(j * samples + middle) * grid.size + i * samples + middle];
}

bool write_deep_png(const char *path, const DeepParameters &p, const std::vector<uint8_t> &rgb) {
    const PngTextEntry *text = nullptr;
    int count = deep_text(p, &text);
    return write_png_rgb(path, p.size, p.size, rgb.data(), text, count);
}

bool write_counts(const char *path, int size, const std::vector<int32_t> &counts) {
    char temp[PATH_MAX];
    int fd = temporary_create(path, temp);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, counts_text(size, counts));
    ok = close(fd) == 0 && ok;
    if (ok && temporary_publish(temp, path))
        return true;
    temporary_discard(temp);
    return false;
}
