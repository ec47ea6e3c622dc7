// The checks of file_checks.h.
#include "file_checks.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "arguments.h"
#include "deep/deep_text.h"
#include "state/geometry.h"
#include "exits.h"
#include "platform/platform.h"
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
    return h.depth >= 1 && h.depth <= PICTURE_DEPTH_MAX && std::isfinite(h.step) && h.step >= 0 &&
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

// The folder of target, where the temporary file is made: it must take a
// new file before any work is done for it.
static int check_folder_takes_files(const char *target, const char *path) {
    const char *slash = std::strrchr(target, '/');
    std::string folder = slash == nullptr ? "." : slash == target ? "/" : std::string(target, slash);
    if (access(folder.c_str(), W_OK | X_OK) == 0)
        return EXIT_DONE;
    std::fprintf(stderr, "orxtool: cannot write %s: %s\n", path, std::strerror(errno));
    return EXIT_FAILED;
}

// Judged by the file the path reaches and by what it holds, never by its
// name alone: never an .orx picture, nor a deep picture file unless
// deep_file_ok (an .orxd output, whose own guards follow).
static int check_output_at(const char *picture, const char *path, bool deep_file_ok) {
    char target[PATH_MAX];
    if (!output_target(path, target))
        return cannot_write(path);
    struct stat out, in;
    if (stat(target, &out) != 0)
        return check_folder_takes_files(target, path);
    if (picture != nullptr && stat(picture, &in) == 0 && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino)
        return refusal("the output is the picture itself: ", path);
    if (!S_ISREG(out.st_mode))
        return not_regular("write", path);
    int fd = open(target, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    uint8_t bytes[HEADER_BYTES];
    long got = fd >= 0 ? read(fd, bytes, HEADER_BYTES) : -1;
    if (fd >= 0)
        close(fd);
    // A deep picture file first: its head may pass for an .orx header.
    if (begins_as_deep_file(bytes, got))
        return deep_file_ok ? check_folder_takes_files(target, path)
                            : refusal("the output would replace a deep picture file: ", path);
    if (got == HEADER_BYTES && holds_a_picture(bytes, out.st_size))
        return refusal("the output would replace a picture file: ", path);
    return check_folder_takes_files(target, path);
}

int check_png_output(const char *picture, const char *path) { return check_output_at(picture, path, false); }

// The parent that the folder's entry name names, else "": a deep PNG by its
// parent chunk, a deep picture file by its head. The one place that knows
// which kinds of picture can have a deep picture as parent; another kind
// joins here.
static std::string parent_named_by(const std::string &folder, const char *name) {
    if (name[0] == '.')
        return "";
    std::string path = folder + "/" + name, error;
    DeepParameters p;
    DeepFile head;
    if (ends_with_extension(name, ".png"))
        return read_deep_text(path.c_str(), p) == DEEP_TEXT_FOUND ? p.parent : "";
    return is_deep_file_name(name) && deep_file_read_head(path.c_str(), head, error) ? head.parent : "";
}

// Each picture of a folder that names a parent: the parent's name, the
// picture's name.
using NamedParents = std::vector<std::pair<std::string, std::string>>;

static NamedParents named_parents(const std::string &folder) {
    NamedParents named;
    if (DIR *dir = opendir(folder.c_str())) {
        while (struct dirent *entry = readdir(dir)) {
            std::string parent = parent_named_by(folder, entry->d_name);
            if (!parent.empty())
                named.emplace_back(parent, entry->d_name);
        }
        closedir(dir);
    }
    return named;
}

static std::string folder_of(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash == nullptr ? "." : slash == path ? "/" : std::string(path, slash);
}

// The first picture that names path's file as its parent (ignoring case, as
// names are found), else "".
static std::string child_of(const NamedParents &named, const char *path) {
    const char *slash = std::strrchr(path, '/');
    const char *base = slash == nullptr ? path : slash + 1;
    for (const auto &[parent, child] : named)
        if (strcasecmp(parent.c_str(), base) == 0 && strcasecmp(child.c_str(), base) != 0)
            return child;
    return "";
}

static std::string child_naming(const char *path) { return child_of(named_parents(folder_of(path)), path); }

// A film makes many images in one folder: its pictures are read once, and
// the images the film writes there name no parent.
static std::string film_child_naming(const char *path) {
    static std::string folder_read;
    static NamedParents named;
    if (std::string folder = folder_of(path); folder != folder_read) {
        named = named_parents(folder);
        folder_read = folder;
    }
    return child_of(named, path);
}

// The picture at path (reached as target) is replaced only when forced, and
// never while a picture that child_in finds names it as its parent.
static int replace_picture(const char *path, const char *target, bool force,
                           std::string (*child_in)(const char *)) {
    std::string child = child_in(path);
    if (child.empty() && std::strcmp(path, target) != 0)
        child = child_in(target);
    if (!child.empty())
        return refusal(("the output would replace the parent of " + child + ": ").c_str(), path);
    return check_replace_unless_forced(path, force);
}

// check_deep_replace with the children found by child_in.
static int deep_replace(const char *path, bool force, std::string (*child_in)(const char *)) {
    char target[PATH_MAX];
    if (!output_target(path, target) || !carries_deep_text(target))
        return EXIT_DONE;
    return replace_picture(path, target, force, child_in);
}

int check_deep_file_output(const char *picture, const char *path, bool force) {
    int status = check_output_at(picture, path, true);
    char target[PATH_MAX];
    struct stat there;
    if (status != EXIT_DONE || !output_target(path, target) || stat(target, &there) != 0)
        return status;
    return replace_picture(path, target, force, child_naming);
}

int check_deep_replace(const char *path, bool force) { return deep_replace(path, force, child_naming); }

int check_output(const char *picture, const char *path, bool force) {
    int status = check_png_output(picture, path);
    return status == EXIT_DONE ? check_deep_replace(path, force) : status;
}

int check_film_image_replace(const char *path) { return deep_replace(path, true, film_child_naming); }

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

int check_replace_unless_forced(const char *name, bool force) {
    return force ? EXIT_DONE : refusal("the file exists (--force replaces it): ", name);
}

int check_replace(const char *name, bool force) {
    return file_exists(name) ? check_replace_unless_forced(name, force) : EXIT_DONE;
}

int standard_stream(const char *out) {
    if (out == nullptr)
        return -1;
    if (std::strcmp(out, "-") == 0 || std::strcmp(out, "/dev/stdout") == 0)
        return STDOUT_FILENO;
    return std::strcmp(out, "/dev/stderr") == 0 ? STDERR_FILENO : -1;
}

bool output_path(const char *given, char path[PATH_MAX]) {
    if (standard_stream(given) < 0)
        return absolute_path(given, path);
    return std::snprintf(path, PATH_MAX, "%s", given) < PATH_MAX;
}

bool is_standard_output(const char *out) { return standard_stream(out) == STDOUT_FILENO; }
