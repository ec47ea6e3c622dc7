// The picture commands: make the overview, zoom a child from a parent file,
// describe a picture file (or the parameters a PNG carries).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "deep/deep_text.h"
#include "state/geometry.h"
#include "display/panel.h"
#include "engine/region.h"
#include "engine_run.h"
#include "exits.h"
#include "file_checks.h"
#include "long_chain.h"
#include "printable.h"
#include "state/end_stop.h"
#include "state/state.h"
#include "deep_orxd.h"
#include "store/deep_file.h"
#include "store/extended_text.h"
#include "store/picture_file.h"
#include "store/picture_text.h"
#include "store/pool.h"
#include "store/records.h"

namespace {

enum { EDGES_BYTES = HEADER_BYTES + 4 * EDGE_WORDS, UNIFORM_BYTES = UNIFORM_RECORD_BYTES,
       COMPUTED_BYTES = COMPUTED_RECORD_BYTES };

const char new_usage[] =
    "usage: orxtool new\n"
    "\n"
    "Computes the overview picture of the whole set (real -2.0 ... 0.5, imaginary\n"
    "1.249 ... -1.251, depth 150) exactly as the explorer's NEW does and saves it as\n"
    "all.orx in the current folder, replacing a file of that name.\n";

const char zoom_usage[] =
    "usage: orxtool zoom PARENT.orx X0 Y0 SIZE DEPTH NAME [--force]\n"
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
    "           taken as the extension); never the parent itself, and a file of\n"
    "           that name is replaced only with --force\n"
    "\n"
    "A parent whose points are less than 1e-18 apart is at the end stop and cannot\n"
    "be zoomed from, as in the explorer; the refusal gives the orxtool deep\n"
    "--from line that makes the same square past it, ready to paste.\n";

const char info_usage[] =
    "usage: orxtool info FILE.orx\n"
    "       orxtool info FILE.orxd\n"
    "       orxtool info FILE.png\n"
    "\n"
    "For a picture file: prints the header (region to full precision, depth,\n"
    "origin in the parent, parent's name), the file size, the numbers of uniform\n"
    "and computed cells, and whether every cell has exactly one record.\n"
    "\n"
    "For a PNG that ORX wrote: prints the picture's parameters it carries (name,\n"
    "left, top, span and step as shortest decimals and as their ten file bytes in\n"
    "hex, depth, origin, the chain of parents up to the overview, the palette).\n"
    "For a deep PNG (orxtool deep): its centre and span as exact decimals, depth,\n"
    "size, precision, parent and origin, chain, palette and colouring.\n"
    "A PNG without them is reported as such (exit status 1).\n"
    "\n"
    "For a deep picture file (.orxd): its centre and span as exact decimals, the\n"
    "spacing of its points and its resolution level, precision, size, depth,\n"
    "origin in the parent, parent and chain, palette and colouring, file size\n"
    "and what its points hold. A damaged one is refused, saying what is wrong.\n";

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
    if (!parse_number(argv[3], 0, room, z.size)) {
        char allowed[96];
        int16_t wide;
        if (parse_number(argv[3], room + 1, SHRT_MAX, wide))
            std::snprintf(allowed, sizeof allowed,
                          "the square reaches past point 399: the side can be at most %d from (%d, %d): ",
                          room, z.x0, z.y0);
        else
            std::snprintf(allowed, sizeof allowed, "the side must be a whole number 0 ... %d: ", room);
        return usage_error(zoom_usage, allowed, argv[3]);
    }
    if (!parse_number(argv[4], 1, PICTURE_DEPTH_MAX, z.depth))
        return usage_error(zoom_usage, "the depth must be 1 ... 32000: ", argv[4]);
    if (!typed_name(argv[5], z.name))
        return usage_error(zoom_usage, "not a plain file name of at most 15 characters: ", argv[5]);
    return EXIT_DONE;
}

// The parent's header becomes the current one, as after loading it; its name
// goes over parent_name as the dialogue copies it (the bytes after the
// terminator stay as the parent's file had them).
// At the end stop the refusal gives the deep command of the same square.
int take_parent(const char *parent, const std::vector<std::string> &deep_words) {
    if (std::strlen(parent) >= NAME_SIZE)
        return usage_error(zoom_usage, "the parent's file name is longer than 19 characters: ", parent);
    if (check_picture(parent) != EXIT_DONE || read_picture_header(parent) != 0)
        return EXIT_FAILED;
    if (at_end_stop(picture_header.step))
        return end_stop_failure((std::string(" The points of ") + parent +
                                 " are less than 1e-18 apart: it cannot be zoomed from.")
                                    .c_str(),
                                deep_words);
    return EXIT_DONE;
}

// deep --from PARENT X0 Y0 SIZE DEPTH NAME.png, the PNG beside the parent as
// the child would be; none for a square of side 0, which deep does not take.
std::vector<std::string> deep_of_zoom(const std::string &parent, const ZoomRequest &z) {
    if (z.size == 0)
        return {};
    std::string png = z.name;
    png.replace(png.size() - 4, 4, ".png");
    size_t slash = parent.rfind('/');
    if (slash != std::string::npos)
        png = parent.substr(0, slash + 1) + png;
    return {"--from", parent, std::to_string(z.x0), std::to_string(z.y0), std::to_string(z.size),
            std::to_string(z.depth), png};
}

// The parent and the pictures it traces back to are never replaced by the
// child (its trace would loop for ever), and another picture only when
// asked for.
int check_output(const char *parent, const char *name, bool force) {
    int status = check_not_ancestor(parent, name);
    return status == EXIT_DONE ? check_replace(name, force) : status;
}

int run_zoom(int argc, char **argv) {
    bool force = take_force(argc, argv);
    if (argc != 6)
        return usage_error(zoom_usage, "zoom takes six arguments", "");
    ZoomRequest z;
    int status = parse_zoom(argv, z);
    if (status != EXIT_DONE)
        return status;
    find_picture(argv[0]);
    const std::vector<std::string> deep_words = deep_of_zoom(argv[0], z);
    const char *parent = enter_folder_of(argv[0]);
    if (parent == nullptr)
        return EXIT_FAILED;
    if (!start_engine())
        return EXIT_FAILED;
    status = take_parent(parent, deep_words);
    if (status == EXIT_DONE)
        status = check_output(parent, z.name, force);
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

// The shortest decimal that reads back as the same 80-bit value.
const char *exact(long double value) {
    static char text[4][64];
    static int next;
    char *out = text[next++ % 4];
    if (!extended_to_decimal(value, out, sizeof text[0]))
        out[0] = 0;
    return out;
}

void print_header(void) {
    const PictureHeader &h = picture_header;
    std::printf("left         %s\n", exact(h.left));
    std::printf("top          %s\n", exact(h.top));
    std::printf("span         %s\n", exact(h.span));
    std::printf("step         %s  (resolution level %d)\n", exact(h.step), decimal_exponent(h.step));
    std::printf("depth        %d\n", h.depth);
    std::printf("origin       x %d, y %d, side %d points\n", h.origin_x, h.origin_y,
                -static_cast<int>(h.origin_size));
    std::printf("parent       %s\n",
                h.parent_name[0] != 0 ? printable(h.parent_name).c_str() : "(none: an overview picture)");
}

void print_cells(long size) {
    const long uniform = cells_of_kind(RECORD_UNIFORM), computed = cells_of_kind(RECORD_COMPUTED);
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

// Every chunk as it stands, so that nothing the file says is hidden, its
// control characters escaped.
void print_chunk(const char *keyword, const char *text, void *context) {
    if (std::strcmp(keyword, "Software") == 0 || std::strncmp(keyword, "ORX ", 4) == 0) {
        std::printf("%-16s %s\n", printable(keyword).c_str(), printable(text).c_str());
        ++*static_cast<int *>(context);
    }
}

int png_info(const char *path) {
    PictureParameters parameters;
    if (check_readable_file(path) != EXIT_DONE)
        return EXIT_FAILED;
    if (!read_picture_text(path, parameters))
        return failure((std::string("cannot read ") + path + " as a PNG: ").c_str(), file_error());
    DeepParameters deep;
    std::string problem;
    DeepTextRead read = read_deep_text(path, deep, &problem);
    if (read == DEEP_TEXT_NONE && parameters.from_orx)
        problem = parameters.problem;
    if (read != DEEP_TEXT_FOUND && !problem.empty())
        return failure((std::string(path) + ": ").c_str(), problem.c_str());
    if (read != DEEP_TEXT_FOUND && (!parameters.from_orx || !parameters.have_region)) {
        std::printf("%s: a PNG without ORX picture parameters\n", path);
        return EXIT_FAILED;
    }
    std::printf("file             %s\n", printable(path).c_str());
    int shown = 0;
    read_png_text(path, print_chunk, &shown);
    return EXIT_DONE;
}

int run_info(int argc, char **argv) {
    if (argc != 1)
        return usage_error(info_usage, "info takes one file", "");
    find_picture(argv[0]);
    if (ends_with_extension(argv[0], ".png"))
        return png_info(argv[0]);
    const char *name = enter_folder_of(argv[0]);
    if (name != nullptr && is_deep_file_name(name))
        return deep_file_info(name);
    if (name == nullptr || check_picture(name) != EXIT_DONE || !start_engine())
        return EXIT_FAILED;
    if (!engine_call(load_picture, name))
        return EXIT_FAILED;
    std::printf("file         %s\n", printable(name).c_str());
    print_header();
    print_cells(file_size(name));
    return EXIT_DONE;
}


}  // namespace

const Command new_command = {"new", run_new, new_usage};
const Command zoom_command = {"zoom", run_zoom, zoom_usage};
const Command info_command = {"info", run_info, info_usage};
