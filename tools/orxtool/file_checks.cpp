// The checks of file_checks.h.
#include "file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <strings.h>

#include <cerrno>
#include <string>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "arguments.h"
#include "exits.h"
#include "platform/platform.h"
#include "deep/deep_text.h"
#include "store/deep_file.h"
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

// What stands at an output path: nothing, the picture read, no regular
// file, an .orx picture, a deep picture file or another file.
enum OutputThere { OUT_NONE, OUT_PICTURE_READ, OUT_NOT_REGULAR, OUT_ORX, OUT_DEEP, OUT_OTHER };

// Judged by the file the path reaches and by what it holds, never by its
// name alone.
static OutputThere output_there(const char *picture, const char *path) {
    struct stat out, in;
    if (stat(path, &out) != 0)
        return OUT_NONE;
    if (picture != nullptr && stat(picture, &in) == 0 && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino)
        return OUT_PICTURE_READ;
    if (!S_ISREG(out.st_mode))
        return OUT_NOT_REGULAR;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    uint8_t bytes[HEADER_BYTES];
    long got = fd >= 0 ? read(fd, bytes, HEADER_BYTES) : -1;
    if (fd >= 0)
        close(fd);
    if (begins_as_deep_file(bytes, got))
        return OUT_DEEP;
    return got == HEADER_BYTES && holds_a_picture(bytes, out.st_size) ? OUT_ORX : OUT_OTHER;
}

// The refusal of what stands there, EXIT_DONE for nothing or another file.
static int refuse_output(OutputThere there, const char *path) {
    switch (there) {
    case OUT_PICTURE_READ: return refusal("the output is the picture itself: ", path);
    case OUT_NOT_REGULAR: return not_regular("write", path);
    case OUT_ORX: return refusal("the output would replace a picture file: ", path);
    case OUT_DEEP: return refusal("the output would replace a deep picture file: ", path);
    default: return EXIT_DONE;
    }
}

int check_png_output(const char *picture, const char *path) {
    return refuse_output(output_there(picture, path), path);
}

namespace {

// Whether the entry of the current folder is a picture naming parent (its
// name ignoring case, as the explorer finds parents): an .orx picture, a
// deep PNG or an .orxd.
bool names_as_parent(const char *entry, const char *parent) {
    if (ends_with_extension(entry, ".orx")) {
        PictureHeader header;
        return read_header_of(entry, header) == 0 && strcasecmp(header.parent_name, parent) == 0;
    }
    if (ends_with_extension(entry, ".png")) {
        DeepParameters p;
        return read_deep_text(entry, p) == DEEP_TEXT_FOUND && strcasecmp(p.parent.c_str(), parent) == 0;
    }
    DeepFile head;
    std::string error;
    return is_deep_file_name(entry) && deep_file_read_head(entry, head, error) &&
           strcasecmp(head.parent.c_str(), parent) == 0;
}

// The first picture of path's folder whose parent is path's file, or "".
std::string child_in_folder(const char *path) {
    const char *slash = std::strrchr(path, '/');
    std::string folder = slash == nullptr ? "." : std::string(path, static_cast<size_t>(slash - path + 1));
    const char *name = slash == nullptr ? path : slash + 1;
    char back[PATH_MAX];
    if (getcwd(back, sizeof back) == nullptr || chdir(folder.c_str()) != 0)
        return "";
    std::string child;
    if (DIR *dir = opendir(".")) {
        while (struct dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.' && strcasecmp(entry->d_name, name) != 0 &&
                names_as_parent(entry->d_name, name)) {
                child = entry->d_name;
                break;
            }
        closedir(dir);
    }
    // The folder the command was in: its relative paths must still hold.
    if (chdir(back) != 0)
        child = child.empty() ? std::string("(a picture)") : child;
    return child;
}

}  // namespace

int check_deep_file_output(const char *picture, const char *path, bool force) {
    OutputThere there = output_there(picture, path);
    if (there != OUT_DEEP && there != OUT_OTHER)
        return refuse_output(there, path);
    if (!force)
        return refusal("the file exists (--force replaces it): ", path);
    std::string child = child_in_folder(path);
    if (!child.empty())
        return refusal(("the output is the parent of " + child + ", which would lose its square: ").c_str(), path);
    return EXIT_DONE;
}

int check_readable_file(const char *path) {
    struct stat info;
    if (stat(path, &info) == 0 && !S_ISREG(info.st_mode))
        return not_regular("open", path);
    return check_exists(path);
}

int check_picture_or_png(const char *name) {
    bool read_by_caller = ends_with_extension(name, ".png") || is_deep_file_name(name);
    return read_by_caller ? check_readable_file(name) : check_picture(name);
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
