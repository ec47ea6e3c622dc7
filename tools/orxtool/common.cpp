// The pieces every command uses, so that each command file holds only its
// own arguments and work.
#include "common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "display/palette.h"
#include "engine/compute.h"
#include "engine/workers.h"
#include "engine/tables.h"
#include "frame/frame.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "progress.h"
#include "state/names.h"
#include "store/chain.h"
#include "store/picture_file.h"
#include "store/picture_text.h"
#include "store/pool.h"

const char end_stop_message[] = "End stop! Enjoy your next journey.";

namespace {

enum { PROGRESS_EVERY = 20000 };  // pixel writes between two progress lines

int cells_recorded(void) {
    int cells = 0;
    for (int i = 0; i < CELLS; ++i)
        for (int j = 0; j < CELLS; ++j)
            cells += CellIndex[i][j].block >= 0;
    return cells;
}

// Runs inside a pixel write, as the interrupt menu would.
void show_progress(void) {
    progress_show(cells_recorded(), CELLS * CELLS);
    headless_print_screen_after(PROGRESS_EVERY);
}

}  // namespace

int usage_error(const char *usage, const char *problem, const char *what) {
    std::fprintf(stderr, "orxtool: %s%s\n\n%s", problem, what, usage);
    return EXIT_USAGE;
}

int failure(const char *problem, const char *what) {
    std::fprintf(stderr, "orxtool: %s%s\n", problem, what);
    return EXIT_FAILED;
}

int cannot_write(const char *what) {
    std::fprintf(stderr, "orxtool: cannot write %s: %s\n", what, file_error());
    return EXIT_FAILED;
}

int refusal(const char *problem, const char *what) {
    failure(problem, what);
    return EXIT_USAGE;
}

// The buffers are made once per process: a command run again in the same
// process (the fuzz target) reuses them rather than leaking them.
bool start_engine(void) {
    headless_reset();
    headless_set_default_key(13);
    platform_open_screen(0);
    try {
        if (GridRows == nullptr)
            allocate_buffers();
    } catch (const HeadlessExit &) {
        std::fprintf(stderr, "orxtool: %s", headless_stdout().c_str());
        return false;
    }
    start_worker_threads();
    clear_cell_index();
    build_palettes();
    return true;
}

bool engine_call(void (*call)(const char *), const char *argument) {
    try {
        call(argument);
    } catch (const HeadlessExit &) {
        if (fatal_message[0] == 0)
            std::fprintf(stderr, "orxtool: %s\n", headless_stdout().c_str());
        else if (headless_reports().empty())
            std::fprintf(stderr, "orxtool: %s\n", fatal_message);
        else
            std::fprintf(stderr, "orxtool: %s (%s)\n", fatal_message, file_error());
        return false;
    }
    return true;
}

void compute_and_save(const char *name) {
    bool on_terminal = isatty(STDERR_FILENO) != 0;
    progress_begin(name, "cells");
    if (on_terminal) {
        set_print_screen_handler(show_progress);
        headless_print_screen_after(PROGRESS_EVERY);
    }
    compute_picture();
    headless_print_screen_after(0);
    progress_show(CELLS * CELLS, CELLS * CELLS);
    progress_end();
    save_picture(name);
}

bool parse_number(const char *text, long low, long high, int16_t &value) {
    char *end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || n < low || n > high)
        return false;
    value = static_cast<int16_t>(n);
    return true;
}

bool ends_with_extension(const char *name, const char *extension) {
    size_t n = std::strlen(name), e = std::strlen(extension);
    return n >= e && strcasecmp(name + n - e, extension) == 0;
}

// What the zoom dialogue's name field would take.
bool typed_name(const char *text, char name[NAME_SIZE]) {
    size_t n = std::strlen(text);
    if (ends_with_extension(text))
        n -= 4;
    if (n == 0 || n > TYPED_NAME_CHARS)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!typed_name_takes(static_cast<unsigned char>(text[i]), static_cast<int16_t>(i)))
            return false;
    std::memcpy(name, text, n);
    std::strcpy(name + n, ".orx");
    return true;
}

// The file operations take plain names in the current folder.
const char *enter_folder_of(char *path) {
    char *slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return path;
    *slash = 0;
    const char *folder = slash == path ? "/" : path;
    if (chdir(folder) != 0) {
        std::fprintf(stderr, "orxtool: cannot enter the folder '%s': %s\n", folder, std::strerror(errno));
        return nullptr;
    }
    return slash + 1;
}

bool absolute_path(const char *given, char path[PATH_MAX]) {
    if (given[0] == '/')
        return std::snprintf(path, PATH_MAX, "%s", given) < PATH_MAX;
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr)
        return false;
    return std::snprintf(path, PATH_MAX, "%s/%s", here, given) < PATH_MAX;
}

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

// Judged by the file the path reaches and by what it holds, never by its
// name alone.
int check_png_output(const char *picture, const char *path) {
    struct stat out, in;
    if (stat(path, &out) != 0)
        return EXIT_DONE;
    if (picture != nullptr && stat(picture, &in) == 0 && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino)
        return refusal("the output is the picture itself: ", path);
    if (!S_ISREG(out.st_mode)) {
        std::fprintf(stderr, "orxtool: cannot write %s: not a regular file\n", path);
        return EXIT_FAILED;
    }
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    uint8_t bytes[HEADER_BYTES];
    long got = fd >= 0 ? read(fd, bytes, HEADER_BYTES) : -1;
    if (fd >= 0)
        close(fd);
    if (got == HEADER_BYTES && holds_a_picture(bytes, out.st_size))
        return refusal("the output would replace a picture file: ", path);
    return EXIT_DONE;
}

int check_exists(const char *path) {
    struct stat info;
    if (stat(path, &info) != 0 && errno == ENOENT)
        return failure(path, " does not exist");
    return EXIT_DONE;
}

bool is_standard_output(const char *out) {
    return out != nullptr && std::strcmp(out, "-") == 0;
}

// Only a regular file is read: a FIFO named by mistake must not hold the
// command in open() or read().
bool read_text_file(const char *path, std::string &text) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info;
    FILE *in = fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "rb") : nullptr;
    if (in == nullptr) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    text.clear();
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        text.append(chunk, n);
    bool ok = std::ferror(in) == 0;
    std::fclose(in);
    return ok;
}

void default_palette(PaletteChoice &choice) {
    choice.number = 1;
    std::strcpy(choice.label, "1");
}

bool parse_palette(const char *value, PaletteChoice &choice) {
    int16_t number;
    if (parse_number(value, 1, PALETTES, number)) {
        choice.number = number;
        std::snprintf(choice.label, sizeof choice.label, "%d", number);
        return true;
    }
    std::string text, error;
    if (!read_text_file(value, text)) {
        std::fprintf(stderr, "orxtool: the palette is neither 1 ... 6 nor a readable file: %s\n", value);
        return false;
    }
    if (!parse_colour_map(text, choice.map, error)) {
        std::fprintf(stderr, "orxtool: %s: %s\n", value, error.c_str());
        return false;
    }
    choice.number = 0;
    const char *slash = std::strrchr(value, '/');
    std::snprintf(choice.label, sizeof choice.label, "%s", slash ? slash + 1 : value);
    return true;
}

void fill_palette(PaletteChoice &choice) {
    if (choice.number != 0)
        builtin_colour_map(choice.number, choice.map);
}

bool write_picture_png(const char *path, const char *picture, const PictureHeader &header,
                       int width, int height, const std::vector<uint8_t> &rgb,
                       const char *palette_label) {
    static PictureChain chain;
    chain_from_header(picture, header, chain);
    const PngTextEntry *text = nullptr;
    int count = picture_text(chain, palette_label, &text);
    if (path == nullptr)
        return write_png_rgb_fd(STDOUT_FILENO, width, height, rgb.data(), text, count);
    return write_png_rgb(path, width, height, rgb.data(), text, count);
}

bool take_force(int &argc, char **argv) {
    bool force = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--force") == 0)
            force = true;
        else
            argv[kept++] = argv[i];
    argc = kept;
    return force;
}

int check_replace(const char *name, bool force) {
    if (file_exists(name) && !force)
        return refusal("the file exists (--force replaces it): ", name);
    return EXIT_DONE;
}
