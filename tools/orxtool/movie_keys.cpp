// The key-frame film of movie_keys.h. The frames are composed in order, so
// each key frame is read once or twice: the pair in use stays in memory.
// Each frame's rows are shared out over the threads orxtool renders on.
#include "movie_keys.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "exits.h"
#include "file_checks.h"
#include "keyframes.h"
#include "movie_density.h"
#include "movie_frames.h"
#include "png_pixels.h"
#include "progress.h"
#include "render.h"

namespace {

KeyImage key_image(const MovieRequest &r, const LoadedKey &slot, const RenderSquare &square) {
    return KeyImage{square, image_size(r, KEY_IMAGE), slot.rgb.data()};
}

}  // namespace

bool load_key(const MovieRequest &r, const char *dir, long key, LoadedKey &slot) {
    if (slot.index == key)
        return true;
    slot.index = -1;
    int size = image_size(r, KEY_IMAGE);
    if (!load_png_rgb(image_path(dir, KEY_IMAGE, key).c_str(), size, size, slot.rgb))
        return false;
    slot.index = key;
    return true;
}

void compose_on_threads(const PixelMap &outer_map, const PixelMap &inner_map, int size,
                        const KeyImage &outer, const KeyImage &inner, double along, uint8_t *rgb) {
    int threads = std::min(render_threads(), size);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        int first = size * t / threads, last = size * (t + 1) / threads;
        workers.emplace_back(compose_mapped_rows, std::cref(outer_map), std::cref(inner_map), size,
                             std::cref(outer), std::cref(inner), along, first, last - first, rgb);
    }
    for (std::thread &worker : workers)
        worker.join();
}

long film_key_count(const Journey &j) { return key_count(j.log_span.front(), j.log_span.back()); }

RenderSquare key_square(const Journey &j, const MovieRequest &, long key) {
    long count = film_key_count(j);
    if (key == 0 || key == count - 1)
        return key == 0 ? j.keys.front() : j.keys.back();
    return square_at(j, key_log_span(key, count, j.log_span.front(), j.log_span.back()));
}

RenderSquare film_frame_square(const Journey &j, const MovieRequest &r, long f) {
    return frame_square(j, f, r.frames);
}

int compose_frames(const MovieRequest &r, const char *dir, const Journey &j) {
    long count = film_key_count(j), kept = 0;
    std::string settings = image_settings(r, COMPOSED_FRAME);
    LoadedKey slots[2];
    std::vector<uint8_t> rgb(3UL * r.size * r.size);
    progress_begin(dir, "frames");
    for (long f = 0; f < r.frames; ++f) {
        RenderSquare s = frame_square(j, f, r.frames);
        MovieRequest coloured = coloured_at(r, std::log(s.span));
        std::string path = image_path(dir, COMPOSED_FRAME, f);
        int status = check_png_output(nullptr, path.c_str());
        struct stat st;
        if (status == EXIT_DONE && r.resume && stat(path.c_str(), &st) == 0 &&
            image_done(coloured, path, s, settings)) {
            ++kept;
            continue;
        }
        if (status == EXIT_DONE)
            status = check_film_image_replace(path.c_str());
        if (status != EXIT_DONE) {
            progress_end();
            return status;
        }
        KeyPair pair = keys_around(std::log(s.span), count, j.log_span.front(), j.log_span.back());
        // The slots take keys in turn, so the outer key of this pair is
        // often the inner one of the last.
        LoadedKey &outer = slots[pair.outer % 2], &inner = slots[(pair.outer + 1) % 2];
        if (!load_key(r, dir, pair.outer, outer) || !load_key(r, dir, pair.outer + 1, inner)) {
            progress_end();
            return failure("cannot read the key frames around frame ", std::to_string(f + 1).c_str());
        }
        KeyImage outer_image = key_image(r, outer, key_square(j, r, pair.outer));
        KeyImage inner_image = key_image(r, inner, key_square(j, r, pair.outer + 1));
        compose_on_threads(map_square(s, r.size, outer_image.square, outer_image.size),
                           map_square(s, r.size, inner_image.square, inner_image.size), r.size,
                           outer_image, inner_image, pair.along, rgb.data());
        if (!write_image(coloured, dir, COMPOSED_FRAME, f, s, rgb)) {
            progress_end();
            return cannot_write(path.c_str());
        }
        progress_show(f + 1, r.frames);
    }
    progress_end();
    std::printf("%s: %ld frames from %ld key frames (%ld kept from before)\n", dir, r.frames, count,
                kept);
    return EXIT_DONE;
}
