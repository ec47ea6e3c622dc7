// orxtool: the explorer's engine and picture files from the command line,
// on the headless backend (no window): make the overview, zoom a child from
// a parent file, describe a file, export a picture as a PNG.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/palette.h"
#include "display/panel.h"
#include "engine/compute.h"
#include "engine/region.h"
#include "frame/frame.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "state/geometry.h"
#include "state/names.h"
#include "state/state.h"
#include "store/picture_file.h"
#include "store/pool.h"
#include "store/records.h"
#include "ui/key_help.h"

namespace {

enum { EXIT_DONE = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };
enum { DEPTH_MAX = 32000, END_STOP_LEVEL = 19 };
enum { PROGRESS_EVERY = 20000 };  // pixel writes between two progress lines
enum { EDGES_BYTES = HEADER_BYTES + 4 * EDGE_WORDS, UNIFORM_BYTES = UNIFORM_RECORD_BYTES,
       COMPUTED_BYTES = COMPUTED_RECORD_BYTES };

const char program_usage[] =
    "usage: orxtool COMMAND [ARGUMENTS]\n"
    "\n"
    "The explorer's engine and picture files without a window.\n"
    "\n"
    "commands:\n"
    "  new                                     compute the overview picture as all.orx\n"
    "  zoom PARENT.orx X0 Y0 SIZE DEPTH NAME   compute a child picture of PARENT\n"
    "  info FILE.orx                           describe a picture file\n"
    "  png FILE.orx [OUT.png] [--palette N]    export a picture as a PNG\n"
    "  keys                                    the key tables of every screen (Markdown)\n"
    "\n"
    "'orxtool COMMAND --help' tells more. Exit status: 0 done, 1 failed, 2 usage error.\n";

const char new_usage[] =
    "usage: orxtool new\n"
    "\n"
    "Computes the overview picture of the whole set (real -2.0 ... 0.5, imaginary\n"
    "1.249 ... -1.251, depth 150) exactly as the explorer's NEW does and saves it as\n"
    "all.orx in the current folder, replacing a file of that name.\n";

const char zoom_usage[] =
    "usage: orxtool zoom PARENT.orx X0 Y0 SIZE DEPTH NAME\n"
    "\n"
    "Computes the child picture of the square with top-left point (X0, Y0) and side\n"
    "SIZE points in PARENT, as the explorer's zoom dialogue does, with iteration\n"
    "limit DEPTH, and saves it as NAME.orx in PARENT's folder, where tracing its\n"
    "origin looks for the parent.\n"
    "\n"
    "  X0, Y0   0 ... 399\n"
    "  SIZE     0 ... 399 - max(X0, Y0): the square ends at point 399 at the latest\n"
    "  DEPTH    1 ... 32000\n"
    "  NAME     a plain file name of at most 15 characters (a trailing .orx is\n"
    "           taken as the extension); a file of that name is replaced\n"
    "\n"
    "A parent at the end stop (resolution level 19 or more) cannot be zoomed.\n";

const char info_usage[] =
    "usage: orxtool info FILE.orx\n"
    "\n"
    "Prints the picture's header (region to full precision, depth, origin in the\n"
    "parent, parent's name), the file size, the numbers of uniform and computed\n"
    "cells, and whether every cell has exactly one record.\n";

const char png_usage[] =
    "usage: orxtool png FILE.orx [OUT.png] [--palette N]\n"
    "\n"
    "Writes the picture's 401 x 401 points as a PNG, each point in the colour its\n"
    "iteration count has in palette N (1 ... 6, default 1). OUT.png defaults to\n"
    "FILE.png beside FILE.orx; it is never a .orx file.\n";

// ---- messages -------------------------------------------------------------------

int usage_error(const char *usage, const char *problem, const char *what) {
    std::fprintf(stderr, "orxtool: %s%s\n\n%s", problem, what, usage);
    return EXIT_USAGE;
}

int failure(const char *problem, const char *what) {
    std::fprintf(stderr, "orxtool: %s%s\n", problem, what);
    return EXIT_FAILED;
}

bool asks_for_help(int argc, char **argv) {
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

// ---- the engine on the headless backend ------------------------------------------

// The buffers and palettes as the explorer's start-up makes them; a fatal
// key wait is answered at once.
bool start_engine(void) {
    headless_reset();
    headless_set_default_key(13);
    platform_open_screen(0);
    try {
        allocate_buffers();
    } catch (const HeadlessExit &) {
        std::fprintf(stderr, "orxtool: %s", headless_stdout().c_str());
        return false;
    }
    clear_cell_index();
    build_palettes();
    return true;
}

// Runs an engine or store call; a fatal end of the program is reported with
// its message and turns into false.
bool engine_call(void (*call)(const char *), const char *argument) {
    try {
        call(argument);
    } catch (const HeadlessExit &) {
        std::fprintf(stderr, "orxtool: %s\n",
                     fatal_message[0] != 0 ? fatal_message : headless_stdout().c_str());
        return false;
    }
    return true;
}

// ---- progress ---------------------------------------------------------------------

const char *progress_name;

int cells_recorded(void) {
    int cells = 0;
    for (int i = 0; i < CELLS; ++i)
        for (int j = 0; j < CELLS; ++j)
            cells += CellIndex[i][j].block >= 0;
    return cells;
}

// Runs inside a pixel write, as the interrupt menu would.
void show_progress(void) {
    std::fprintf(stderr, "\r%s: %4d of 1600 cells", progress_name, cells_recorded());
    std::fflush(stderr);
    headless_print_screen_after(PROGRESS_EVERY);
}

void compute_and_save(const char *name) {
    bool on_terminal = isatty(STDERR_FILENO) != 0;
    progress_name = name;
    if (on_terminal) {
        set_print_screen_handler(show_progress);
        headless_print_screen_after(PROGRESS_EVERY);
    }
    compute_picture();
    headless_print_screen_after(0);
    if (on_terminal)
        std::fprintf(stderr, "\r%s: 1600 of 1600 cells\n", name);
    save_picture(name);
}

// ---- arguments -------------------------------------------------------------------

bool parse_number(const char *text, long low, long high, int16_t &value) {
    char *end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || n < low || n > high)
        return false;
    value = static_cast<int16_t>(n);
    return true;
}

bool ends_with_extension(const char *name) {
    size_t n = std::strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ".orx") == 0;
}

// What the zoom dialogue's name field accepts: printable characters, no
// path separator, not a hidden file, at most 15 of them.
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

// The file operations take plain names in the current folder: go to the
// file's folder and return its name there.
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

// Measured through the explorer's own file calls, so that a name reaches the
// file they reach (matched without regard to case); -1 when it cannot be read.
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

// ---- new ---------------------------------------------------------------------------

int run_new(int argc, char **) {
    if (argc != 0)
        return usage_error(new_usage, "new takes no arguments", "");
    if (!start_engine())
        return EXIT_FAILED;
    begin_overview_picture();
    if (!engine_call(compute_and_save, "all.orx"))
        return EXIT_FAILED;
    std::printf("all.orx: %ld bytes\n", file_size("all.orx"));
    return EXIT_DONE;
}

// ---- zoom ---------------------------------------------------------------------------

struct ZoomRequest {
    int16_t x0, y0, size, depth;
    char name[NAME_SIZE];
};

int parse_zoom(char **argv, ZoomRequest &z) {
    if (!parse_number(argv[1], 0, LAST_POINT, z.x0) || !parse_number(argv[2], 0, LAST_POINT, z.y0))
        return usage_error(zoom_usage, "the corner must be two points 0 ... 399: ", "X0 Y0");
    int16_t room = static_cast<int16_t>(LAST_POINT - (z.x0 > z.y0 ? z.x0 : z.y0));
    if (!parse_number(argv[3], 0, room, z.size))
        return usage_error(zoom_usage, "the square reaches past point 399 or its side is not a number: ", argv[3]);
    if (!parse_number(argv[4], 1, DEPTH_MAX, z.depth))
        return usage_error(zoom_usage, "the depth must be 1 ... 32000: ", argv[4]);
    if (!typed_name(argv[5], z.name))
        return usage_error(zoom_usage, "not a plain file name of at most 15 characters: ", argv[5]);
    return EXIT_DONE;
}

// The parent's header becomes the current one, as after loading it; its name
// goes over parent_name as the dialogue copies it (the bytes after the
// terminator stay as the parent's file had them).
int take_parent(const char *parent) {
    if (std::strlen(parent) >= NAME_SIZE)
        return usage_error(zoom_usage, "the parent's file name is longer than 19 characters: ", parent);
    if (file_size(parent) < HEADER_BYTES || read_picture_header(parent) != 0)
        return failure("not a readable picture file: ", parent);
    int16_t level = decimal_exponent(picture_header.step);
    if (level >= END_STOP_LEVEL) {
        std::fprintf(stderr, "orxtool: end stop: %s has resolution level %d; it cannot be zoomed\n",
                     parent, level);
        return EXIT_FAILED;
    }
    return EXIT_DONE;
}

int run_zoom(int argc, char **argv) {
    if (argc != 6)
        return usage_error(zoom_usage, "zoom takes six arguments", "");
    ZoomRequest z;
    int status = parse_zoom(argv, z);
    if (status != EXIT_DONE)
        return status;
    const char *parent = enter_folder_of(argv[0]);
    if (parent == nullptr)
        return EXIT_FAILED;
    if (!start_engine())
        return EXIT_FAILED;
    status = take_parent(parent);
    if (status != EXIT_DONE)
        return status;
    begin_child_picture(z.x0, z.y0, z.size, parent);
    picture_header.depth = z.depth;
    std::strcpy(current_name, z.name);
    if (!engine_call(compute_and_save, z.name))
        return EXIT_FAILED;
    std::printf("%s: %ld bytes\n", z.name, file_size(z.name));
    return EXIT_DONE;
}

// ---- info ---------------------------------------------------------------------------

bool at_write_position(void) {
    return pool_read_position.block == pool_write_position.block &&
           pool_read_position.position == pool_write_position.position;
}

// The records the loader put in the pool, whatever cells they name.
long records_loaded(void) {
    long records = 0;
    pool_seek_read(0, 1);
    while (!at_write_position()) {
        int16_t marker = pool_read_next();
        if (marker != RECORD_UNIFORM && marker != RECORD_COMPUTED)
            continue;
        ++records;
        int words = record_words(marker);
        for (int k = 0; k < words && !at_write_position(); ++k)
            pool_read_next();
    }
    return records;
}

void print_header(void) {
    const PictureHeader &h = picture_header;
    std::printf("left         %.20Le\n", h.left);
    std::printf("top          %.20Le\n", h.top);
    std::printf("span         %.20Le\n", h.span);
    std::printf("step         %.20Le  (resolution level %d)\n", h.step, decimal_exponent(h.step));
    std::printf("depth        %d\n", h.depth);
    std::printf("origin       x %d, y %d, size %d (stored %d)\n", h.origin_x, h.origin_y,
                -h.origin_size, h.origin_size);
    std::printf("parent       %s\n", h.parent_name[0] != 0 ? h.parent_name : "(none: an overview picture)");
}

void print_cells(long size) {
    long uniform = 0, computed = 0;
    for (int16_t i = 0; i < CELLS; ++i)
        for (int16_t j = 0; j < CELLS; ++j) {
            int16_t marker = seek_cell_record(i, j);
            uniform += marker == RECORD_UNIFORM;
            computed += marker == RECORD_COMPUTED;
        }
    long records = records_loaded();
    long missing = CELLS * CELLS - uniform - computed;
    std::printf("file size    %ld bytes\n", size);
    std::printf("cells        %ld uniform, %ld computed\n", uniform, computed);
    if (missing == 0 && records == CELLS * CELLS)
        std::printf("records      every cell has exactly one record\n");
    else
        std::printf("records      NOT one per cell: %ld records, %ld cells without one\n", records, missing);
    if (size != EDGES_BYTES + UNIFORM_BYTES * uniform + COMPUTED_BYTES * computed)
        std::printf("             the file holds more or less than one whole record per cell\n");
}

int run_info(int argc, char **argv) {
    if (argc != 1)
        return usage_error(info_usage, "info takes one file", "");
    const char *name = enter_folder_of(argv[0]);
    if (name == nullptr || !start_engine())
        return EXIT_FAILED;
    if (!engine_call(load_picture, name))
        return EXIT_FAILED;
    std::printf("file         %s\n", name);
    print_header();
    print_cells(file_size(name));
    return EXIT_DONE;
}

// ---- png -------------------------------------------------------------------------------

// OUT.png is named from where orxtool was started; FILE.png lies beside FILE.orx.
bool output_path(const char *given, const char *picture, char path[PATH_MAX]) {
    if (given == nullptr) {
        size_t n = std::strlen(picture) - (ends_with_extension(picture) ? 4 : 0);
        return std::snprintf(path, PATH_MAX, "%.*s.png", static_cast<int>(n), picture) < PATH_MAX;
    }
    if (given[0] == '/')
        return std::snprintf(path, PATH_MAX, "%s", given) < PATH_MAX;
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr)
        return false;
    return std::snprintf(path, PATH_MAX, "%s/%s", here, given) < PATH_MAX;
}

int parse_png(int argc, char **argv, char *&picture, char *&out, int16_t &palette) {
    picture = out = nullptr;
    palette = 1;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--palette") == 0) {
            if (i + 1 == argc || !parse_number(argv[i + 1], 1, PALETTES, palette))
                return usage_error(png_usage, "the palette must be 1 ... 6", "");
            ++i;
        } else if (picture == nullptr) {
            picture = argv[i];
        } else if (out == nullptr) {
            out = argv[i];
        } else {
            return usage_error(png_usage, "too many arguments: ", argv[i]);
        }
    }
    if (picture == nullptr)
        return usage_error(png_usage, "png needs a picture file", "");
    // A second picture named by mistake would be written over.
    if (out != nullptr && ends_with_extension(out))
        return usage_error(png_usage, "the output would replace a picture file: ", out);
    return EXIT_DONE;
}

int run_png(int argc, char **argv) {
    char *picture, *out;
    int16_t palette;
    int status = parse_png(argc, argv, picture, out, palette);
    if (status != EXIT_DONE)
        return status;
    char path[PATH_MAX];
    if (out != nullptr && !output_path(out, picture, path))
        return failure("the output path is too long", "");
    const char *name = enter_folder_of(picture);
    if (name == nullptr || !start_engine())
        return EXIT_FAILED;
    if (out == nullptr && !output_path(nullptr, name, path))
        return failure("the output path is too long", "");
    if (!engine_call(load_picture, name))
        return EXIT_FAILED;
    // The loader drew point (x, y) at screen pixel (x + 1, y + 78).
    const uint8_t *points = headless_framebuffer() + 78 * SCREEN_WIDTH + 1;
    if (!write_png_indexed(path, PICTURE_POINTS, PICTURE_POINTS, points, SCREEN_WIDTH,
                           palette_table + (palette - 1) * PALETTE_BYTES))
        return failure("cannot write ", path);
    std::printf("%s\n", path);
    return EXIT_DONE;
}

// ---- keys -------------------------------------------------------------------------------------

const char keys_usage[] =
    "usage: orxtool keys\n"
    "\n"
    "Prints the keys of every screen as Markdown tables: the same table that F1\n"
    "shows in the explorer, and the README's Keys section.\n";

int run_keys(int argc, char **) {
    if (argc != 0)
        return usage_error(keys_usage, "keys takes no arguments", "");
    std::fputs(keys_markdown().c_str(), stdout);
    return EXIT_DONE;
}

// ---- commands ----------------------------------------------------------------------------

struct Command {
    const char *name;
    int (*run)(int argc, char **argv);
    const char *usage;
};

const Command commands[] = {
    {"new", run_new, new_usage},
    {"zoom", run_zoom, zoom_usage},
    {"info", run_info, info_usage},
    {"png", run_png, png_usage},
    {"keys", run_keys, keys_usage},
};

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return usage_error(program_usage, "no command given", "");
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(program_usage, stdout);
        return EXIT_DONE;
    }
    for (const Command &command : commands) {
        if (std::strcmp(argv[1], command.name) != 0)
            continue;
        if (asks_for_help(argc - 2, argv + 2)) {
            std::fputs(command.usage, stdout);
            return EXIT_DONE;
        }
        return command.run(argc - 2, argv + 2);
    }
    return usage_error(program_usage, "unknown command: ", argv[1]);
}
