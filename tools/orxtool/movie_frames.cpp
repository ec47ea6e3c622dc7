// The film's images of movie_frames.h: their names, their chunks, and the
// loops that compute a kind of them or check that all are there.
#include "movie_frames.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "exits.h"
#include "movie_density.h"
#include "file_checks.h"
#include "platform/platform.h"
#include "progress.h"
#include "render_settings.h"
#include "state/geometry.h"
#include "store/picture_text.h"

namespace {

enum { NAME_BYTES = 32, MISSING_SHOWN = 20, INDEX_MAX = 100000 };

const char *image_prefix(FilmImageKind kind) { return kind == KEY_IMAGE ? "key" : "frame"; }

const char *image_noun(FilmImageKind kind) { return kind == KEY_IMAGE ? "key frames" : "frames"; }

// The image's square as a picture of its own, so that orxtool info and
// orxtool at --from work on frames too, and its settings.
const PngTextEntry *image_text(const MovieRequest &r, FilmImageKind kind, long index,
                               const RenderSquare &s, int &count) {
    static PictureChain chain;
    chain.count = 1;
    chain.end = CHAIN_COMPLETE;
    std::snprintf(chain.links[0].name, NAME_SIZE, "%s%05d", image_prefix(kind),
                  static_cast<int>(index % INDEX_MAX + 1));
    PictureHeader &h = chain.links[0].header;
    h = PictureHeader{};
    h.left = s.left;
    h.top = s.top;
    h.span = s.span;
    h.step = step_from_span(s.span);
    h.depth = s.depth;
    const PngTextEntry *text = nullptr;
    count = picture_text(chain, r.palette.label, &text, colouring_text(r.colouring));
    static PngTextEntry entries[PNG_TEXT_MAX];
    static std::string settings;
    std::copy(text, text + count, entries);
    settings = image_settings(r, kind);
    if (count < PNG_TEXT_MAX)
        entries[count++] = {settings_key, settings.c_str()};
    return entries;
}

}  // namespace

const char settings_key[] = "ORX frame";

std::string image_path(const char *dir, FilmImageKind kind, long index) {
    char name[NAME_BYTES];
    std::snprintf(name, sizeof name, "/%s%05ld.png", image_prefix(kind), index + 1);
    // Built by appending: GCC 12 at -O3 warns (-Wrestrict) about the inlined
    // copy of const char * + std::string.
    std::string path(dir);
    path += name;
    return path;
}

int image_size(const MovieRequest &r, FilmImageKind kind) {
    return kind == KEY_IMAGE ? 2 * r.size : r.size;
}

// What made an image besides its square and depth: its size, the samples
// per pixel, the palette with a fingerprint of its colours (a map file may
// be edited under the same name) and the program that coloured it; a frame
// made from key frames says so.
std::string image_settings(const MovieRequest &r, FilmImageKind kind) {
    char text[PATH_MAX + 200];
    std::snprintf(text, sizeof text, "size %d, samples %d, colours %016llx, %s, palette %s%s",
                  image_size(r, kind), int{r.samples},
                  static_cast<unsigned long long>(colour_fingerprint(r.palette.map)), orx_software,
                  r.palette.label, kind == COMPOSED_FRAME ? ", from key frames" : "");
    return text;
}

// Its parameters are this square and depth to the last bit, it is coloured
// the same way (by counts, or smoothly with the same density and offset)
// and made with the same settings (which include its size). Only a regular
// file is read.
bool image_done(const MovieRequest &r, const std::string &path, const RenderSquare &s,
                const std::string &settings) {
    const char *colouring = colouring_text(r.colouring);
    PictureParameters p;
    return read_picture_text(path.c_str(), p) && p.have_region && p.have_depth &&
           p.header.left == s.left && p.header.top == s.top && p.header.span == s.span &&
           p.header.depth == s.depth &&
           std::strcmp(p.colouring, colouring != nullptr ? colouring : "") == 0 &&
           png_chunk(path.c_str(), settings_key) == settings;
}

bool write_image(const MovieRequest &r, const char *dir, FilmImageKind kind, long index,
                 const RenderSquare &s, const std::vector<uint8_t> &rgb) {
    std::string path = image_path(dir, kind, index);
    int count = 0, size = image_size(r, kind);
    const PngTextEntry *text = image_text(r, kind, index, s, count);
    return write_png_rgb(path.c_str(), size, size, rgb.data(), text, count);
}

// An image that is there and is no regular file (a FIFO, a folder) stops
// the run, with or without --resume.
int render_images(const MovieRequest &r, const char *dir, FilmImageKind kind, long count,
                  RenderSquare (*square)(const Journey &, const MovieRequest &, long),
                  const Journey &journey) {
    std::vector<uint8_t> rgb;
    long kept = 0, redone = 0, mine = 0, done = 0;
    std::string settings = image_settings(r, kind);
    for (long i = 0; i < count; ++i)
        mine += r.part.n == 0 || item_in_part(i, r.part) ? 1 : 0;
    progress_begin(dir, image_noun(kind));
    for (long i = 0; i < count; ++i) {
        if (r.part.n != 0 && !item_in_part(i, r.part))
            continue;
        RenderSquare s = square(journey, r, i);
        MovieRequest coloured = coloured_at(r, std::log(s.span));
        std::string path = image_path(dir, kind, i);
        int status = check_png_output(nullptr, path.c_str());
        struct stat st;
        if (status == EXIT_DONE && r.resume && stat(path.c_str(), &st) == 0) {
            if (image_done(coloured, path, s, settings)) {
                ++kept;
                progress_show(++done, mine);
                continue;
            }
            ++redone;
        }
        if (status == EXIT_DONE && (status = check_film_image_replace(path.c_str())) == EXIT_DONE) {
            render_square(s, image_size(r, kind), r.samples, r.palette.map,
                          smooth_colouring(coloured.colouring), rgb, nullptr);
            if (!write_image(coloured, dir, kind, i, s, rgb))
                status = cannot_write(path.c_str());
        }
        if (status != EXIT_DONE) {
            progress_end();
            return status;
        }
        progress_show(++done, mine);
    }
    progress_end();
    report_images(r, dir, kind, count, mine, kept, redone);
    return EXIT_DONE;
}

void report_images(const MovieRequest &r, const char *dir, FilmImageKind kind, long count, long mine,
                   long kept, long redone) {
    char part[64] = "";
    if (r.part.n != 0)
        std::snprintf(part, sizeof part, "part %ld/%ld, %ld of ", r.part.k, r.part.n, mine);
    // A first run keeps and remakes nothing: only a resumed one says so.
    if (!r.resume && kept == 0 && redone == 0) {
        std::printf("%s: %s%ld %s\n", dir, part, count, image_noun(kind));
        return;
    }
    std::printf("%s: %s%ld %s (%ld kept from before, %ld made again for other settings)\n", dir,
                part, count, image_noun(kind), kept, redone);
}

int check_images(const MovieRequest &r, const char *dir, FilmImageKind kind, long count,
                 RenderSquare (*square)(const Journey &, const MovieRequest &, long),
                 const Journey &journey) {
    std::string settings = image_settings(r, kind);
    return report_missing(dir, kind, count, [&](long i) {
        RenderSquare s = square(journey, r, i);
        return image_done(coloured_at(r, std::log(s.span)), image_path(dir, kind, i), s, settings);
    });
}

int report_missing(const char *dir, FilmImageKind kind, long count, const std::function<bool(long)> &done) {
    std::string list;
    long missing = 0;
    for (long i = 0; i < count; ++i) {
        if (done(i))
            continue;
        if (++missing <= MISSING_SHOWN)
            list += (missing > 1 ? ", " : "") + std::to_string(i + 1);
    }
    if (missing == 0)
        return EXIT_DONE;
    std::fprintf(stderr, "orxtool: %s: %ld of %ld %s missing: %s%s\n", dir, missing, count,
                 image_noun(kind), list.c_str(), missing > MISSING_SHOWN ? ", ..." : "");
    return EXIT_FAILED;
}

bool holds_images(const MovieRequest &r, const char *dir, FilmImageKind kind, long count) {
    struct stat st;
    for (long i = 0; i < count; ++i) {
        bool mine = r.part.n == 0 ? i == 0 : item_in_part(i, r.part);
        if (mine && stat(image_path(dir, kind, i).c_str(), &st) == 0)
            return true;
        if (r.part.n == 0)
            break;
    }
    return false;
}

bool image_of_name(const std::string &name, FilmImageKind kind, long &index) {
    const char *prefix = image_prefix(kind);
    size_t n = std::strlen(prefix);
    if (name.compare(0, n, prefix) != 0 || name.size() <= n || name[n] < '0' || name[n] > '9')
        return false;
    long i = std::strtol(name.c_str() + n, nullptr, 10) - 1;
    if (i < 0 || i >= INDEX_MAX || "/" + name != image_path("", kind, i))
        return false;
    index = i;
    return true;
}
