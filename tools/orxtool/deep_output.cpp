// The PNG is made by the platform's writer and the counts beside it, each
// in a temporary file that the platform publishes with the other; orxtool's
// signal handler removes both while they are unfinished.
#include "deep_output.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "arguments.h"
#include "engine/smooth.h"
#include "exits.h"
#include "file_checks.h"
#include "progress.h"
#include "render.h"
#include "platform/platform.h"
#include "state/colours.h"

namespace {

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

}  // namespace

// One line for the whole computation, naming the stage that runs.
void show_deep_progress(void *, const DeepProgress &progress) {
    static const char *const stages[] = {"reference orbit", "first pass", "points again at 106 bits",
                                         "points again at 128 bits", "points again at 320 bits",
                                         "points against their own references"};
    progress_show_fraction(stages[progress.stage], progress.fraction, progress.seconds_left);
}

bool render_deep(const DeepParameters &p, int samples, bool smooth, const char *label, DeepPicture &grid) {
    DeepOptions options;
    options.samples = samples;
    options.smooth = smooth;
    options.progress = show_deep_progress;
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

// The pixels of the rows the grid holds (all, or a band of whole pixel
// rows) into their place in the picture, sized for the whole picture when it
// is not yet.
void colour_counts(const DeepPicture &grid, int samples, const uint8_t *map,
                   const SmoothColouring *smooth, std::vector<uint8_t> &rgb) {
    int size = grid.size / samples;
    if (rgb.size() != 3UL * static_cast<size_t>(size) * static_cast<size_t>(size))
        rgb.assign(3UL * static_cast<size_t>(size) * static_cast<size_t>(size), 0);
    unsigned n = static_cast<unsigned>(samples * samples);
    int first = grid.first_row / samples;
    for (int j = 0; j < grid.rows / samples; ++j)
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
            uint8_t *out = &rgb[3 * (static_cast<size_t>(first + j) * size + i)];
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
}

void pixel_counts(const DeepPicture &grid, int samples, std::vector<int32_t> &counts) {
    int size = grid.size / samples, middle = samples / 2, first = grid.first_row / samples;
    counts.resize(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int j = 0; j < grid.rows / samples; ++j)
        for (int i = 0; i < size; ++i)
            counts[static_cast<size_t>(first + j) * size + i] =
                grid.counts[static_cast<size_t>(j * samples + middle) * grid.size + i * samples + middle];
}

// What was printed before goes out before the counts on the same stream.
static bool flush_standard_output(void) {
    if (std::fflush(stdout) == 0)
        return true;
    note_file_error(std::strerror(errno));
    return false;
}

// Whether the two paths reach one file: the same target, or (both there)
// the same device and inode.
static bool same_file(const char *a, const char *b) {
    char one[PATH_MAX], two[PATH_MAX];
    if (!output_target(a, one) || !output_target(b, two))
        return false;
    struct stat first, second;
    if (stat(one, &first) == 0 && stat(two, &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return std::strcmp(one, two) == 0;
}

int check_deep_outputs(const char *picture, const char *out, const char *counts, bool force) {
    if (ends_with_extension(out) || (counts != nullptr && ends_with_extension(counts)))
        return refusal("the output would replace a picture file: ", ends_with_extension(out) ? out : counts);
    if (standard_stream(counts) >= 0)
        counts = nullptr;
    int status = EXIT_DONE;
    for (const char *path : {out, counts})
        if (path != nullptr && status == EXIT_DONE)
            status = check_output(picture, path, force);
    if (status == EXIT_DONE && counts != nullptr && same_file(out, counts))
        status = refusal("the counts and the PNG would be the same file: ", out);
    return status;
}

// The counts on a standard stream go first: what is written there cannot be
// taken back, so the PNG takes its name only when they are out whole.
const char *write_deep_outputs(const char *out, const char *counts, const DeepParameters &p,
                               const std::vector<uint8_t> &rgb, const std::vector<int32_t> &values) {
    const PngTextEntry *chunks = nullptr;
    int chunk_count = deep_text(p, &chunks);
    char png_temp[PATH_MAX], counts_temp[PATH_MAX];
    if (!write_png_rgb_temporary(out, png_temp, p.size, p.size, rgb.data(), chunks, chunk_count))
        return out;
    const char *temps[2];
    int n = 0;
    if (counts != nullptr) {
        std::string text = counts_text(p.size, values);
        int stream = standard_stream(counts);
        long bytes = static_cast<long>(text.size());
        bool ok = stream >= 0 ? flush_standard_output() && descriptor_write(stream, text.data(), bytes)
                              : temporary_write(counts, text.data(), bytes, counts_temp);
        if (!ok) {
            temporary_discard(png_temp);
            return counts;
        }
        if (stream < 0)
            temps[n++] = counts_temp;
    }
    temps[n++] = png_temp;
    return temporaries_publish(temps, n) ? nullptr : out;
}

bool write_deep_png(const char *path, const DeepParameters &p, const std::vector<uint8_t> &rgb) {
    const PngTextEntry *text = nullptr;
    int count = deep_text(p, &text);
    return write_png_rgb(path, p.size, p.size, rgb.data(), text, count);
}

bool write_counts(const char *path, int size, const std::vector<int32_t> &counts) {
    std::string text = counts_text(size, counts);
    char temp[PATH_MAX];
    return temporary_write(path, text.data(), static_cast<long>(text.size()), temp) && temporary_publish(temp, path);
}
