// The checks of file_checks.h.
#include "file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "arguments.h"
#include "exits.h"
#include "platform/platform.h"
#include "store/picture_file.h"

// Measured through the explorer's own file calls, so that a name reaches the
// file they reach (matched without regard to case).
long file_size(const char *name) {
    PlatformFile *file = file_open_read(name);
    if (file == nullptr)
        return -1;
    static uint8_t chunk[1 << 16];
    long size = 0;
    for (long n; (n = file_read(file, chunk, sizeof chunk)) > 0;)
        size += n;
    file_close(file);
    return size;
}

// What the explorer writes always has these; any other file was named by
// mistake. A zero step is a real picture: the zoom of a square of side 0.
bool holds_a_picture(const uint8_t *bytes, long size) {
    if (size < HEADER_BYTES)
        return false;
    PictureHeader h;
    header_from_bytes(bytes, h);
    return h.depth >= 1 && h.depth <= DEPTH_MAX && std::isfinite(h.step) && h.step >= 0 &&
           h.origin_size <= 0;
}

int check_picture(const char *name) {
    if (!file_exists(name))
        return failure(name, " does not exist");
    long size = file_size(name);
    if (size < 0) {
        std::fprintf(stderr, "orxtool: cannot open %s: %s\n", name, file_error());
        return EXIT_FAILED;
    }
    uint8_t bytes[HEADER_BYTES] = {};
    PlatformFile *file = file_open_read(name);
    long got = file != nullptr ? file_read(file, bytes, HEADER_BYTES) : 0;
    file_close(file);
    if (got < HEADER_BYTES || !holds_a_picture(bytes, size))
        return failure("not a picture file: ", name);
    return EXIT_DONE;
}

// Says that path, which the command would verb, is no regular file.
static int not_regular(const char *verb, const char *path) {
    std::fprintf(stderr, "orxtool: cannot %s %s: not a regular file\n", verb, path);
    return EXIT_FAILED;
}

// Judged by the file the path reaches and by what it holds, never by its
// name alone.
int check_png_output(const char *picture, const char *path) {
    struct stat out, in;
    if (stat(path, &out) != 0)
        return EXIT_DONE;
    if (picture != nullptr && stat(picture, &in) == 0 && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino)
        return refusal("the output is the picture itself: ", path);
    if (!S_ISREG(out.st_mode))
        return not_regular("write", path);
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    uint8_t bytes[HEADER_BYTES];
    long got = fd >= 0 ? read(fd, bytes, HEADER_BYTES) : -1;
    if (fd >= 0)
        close(fd);
    if (got == HEADER_BYTES && holds_a_picture(bytes, out.st_size))
        return refusal("the output would replace a picture file: ", path);
    return EXIT_DONE;
}

int check_readable_file(const char *path) {
    struct stat info;
    if (stat(path, &info) == 0 && !S_ISREG(info.st_mode))
        return not_regular("open", path);
    return check_exists(path);
}

int check_picture_or_png(const char *name) {
    return ends_with_extension(name, ".png") ? check_readable_file(name) : check_picture(name);
}

int check_exists(const char *path) {
    struct stat info;
    if (stat(path, &info) != 0 && errno == ENOENT)
        return failure(path, " does not exist");
    return EXIT_DONE;
}

int check_replace(const char *name, bool force) {
    if (file_exists(name) && !force)
        return refusal("the file exists (--force replaces it): ", name);
    return EXIT_DONE;
}

bool is_standard_output(const char *out) {
    return out != nullptr && std::strcmp(out, "-") == 0;
}
