// orxtool png: a picture as a PNG, either its 401 stored points or a fresh
// render of its square at any size, with the picture's parameters inside.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "colouring.h"
#include "commands.h"
#include "display/colour_map.h"
#include "engine_run.h"
#include "exits.h"
#include "file_checks.h"
#include "memory_check.h"
#include "palette_option.h"
#include "part_lock.h"
#include "parts.h"
#include "picture_png.h"
#include "png_bands.h"
#include "png_deep.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "progress.h"
#include "render.h"
#include "state/geometry.h"
#include "store/deep_file.h"
#include "store/extended_text.h"
#include "store/picture_file.h"

namespace {

const char png_usage[] =
    "usage: orxtool png FILE.orx [OUT.png|-] [--palette N|MAP] [--size N] [--aa K]\n"
    "                   [--smooth [--density D|auto] [--offset O]]\n"
    "                   [--part K/N [--resume] | --assemble] [--force] [--check]\n"
    "       orxtool png FILE.orxd [OUT.png|-] [--palette N|MAP] [--size N] [--aa K]\n"
    "                   [--smooth [--density D|auto] [--offset O]] [--counts FILE]\n"
    "                   [--force]\n"
    "\n"
    "Writes the picture as a PNG. Without --size and --aa, its 401 x 401 stored\n"
    "points, each in the colour its iteration count has. With --size N the\n"
    "picture's square is computed afresh at N x N points (2 ... 40000) at the\n"
    "picture's depth, every point with the explorer's own iteration, on every\n"
    "core; the image shows the same place the same way up as the picture. --aa K\n"
    "(1 ... 8) averages K x K samples per pixel.\n"
    "\n"
    "  --palette N    one of the six palettes, 1 ... 6 as the window counts them\n"
    "                 (default 1)\n"
    "  --palette MAP  a colour map file: 256 lines \"R G B\" (0 ... 255, anything\n"
    "                 after the three numbers is a comment), or a GIMP .gpl palette\n"
    "                 of 256 colours\n"
    "  --smooth       colours by the continuous escape value instead of the count,\n"
    "                 so that the bands of equal counts run into one another:\n"
    "                 n + 1 - log2(log |z|), taken where |z| passes 1e10 (the count\n"
    "                 is still taken at |z| = 2). The value goes through the picture\n"
    "                 colours 1 ... 250 and back as counts do, blending the two\n"
    "                 neighbouring entries; points that do not escape have colour 0.\n"
    "                 The square is computed afresh (at 401 x 401 without --size)\n"
    "  --density D    palette entries per unit of the value (above 0, default 1)\n"
    "  --density auto the density at which the picture spans two turns of the\n"
    "                 palette (up and back down twice, 1000 entries) from the\n"
    "                 5th to the 95th percentile of the values of its escaped\n"
    "                 points, taken at the picture's 401 x 401 points whatever\n"
    "                 the size; the PNG records the density used\n"
    "  --offset O     entries added to the place in the palette (default 0)\n"
    "  --part K/N     a --size render in parts, for several processes or machines:\n"
    "                 computes only part K of N (1 <= K <= N <= 10000) of its\n"
    "                 bands of 64 rows, dealt out in turn, into the folder\n"
    "                 OUT.bands beside OUT. Parts never write the same file, a\n"
    "                 band is whole or not\n"
    "                 there, and a second process of the same part is refused\n"
    "                 while the first runs\n"
    "  --resume       with --part: keeps the bands of this part that are already\n"
    "                 there for the same render; without it, a part refuses a\n"
    "                 folder that holds bands of its own\n"
    "  --assemble     joins the bands into OUT, the same file a render in one\n"
    "                 process makes, and removes them; when bands are missing it\n"
    "                 names them and fails (status 1)\n"
    "  --check        computes and writes nothing: refuses what the same line\n"
    "                 without --check would refuse, else says so (status 0)\n"
    "\n"
    "OUT.png defaults to FILE.png beside FILE.orx; - (or /dev/stdout) writes the\n"
    "PNG to standard output. The output is never FILE itself nor any other\n"
    "picture file, whatever its name; a deep PNG (orxtool deep) is replaced only\n"
    "with --force, and never one that another picture in its folder names as its\n"
    "parent. An OUT that is a symbolic link is written at the end of its links.\n"
    "The PNG carries the picture's parameters as text chunks (see orxtool info).\n"
    "\n"
    "For a deep picture file (.orxd): its stored counts, in its own palette and\n"
    "colouring unless --palette or --smooth say otherwise (--smooth uses the\n"
    "stored smooth values). --size N (2 ... 10000) or --aa K render its square\n"
    "afresh at N x N points as orxtool deep does, at its depth; --counts FILE\n"
    "also writes the counts shown, one text row of N numbers a line, top row\n"
    "first, as deep --counts does. The PNG carries the deep picture's parameters.\n"
    "A progress line with the time left is shown on a terminal.\n";

struct PngRequest {
    char *picture = nullptr, *out = nullptr;
    PaletteChoice palette;
    ColouringChoice colouring;
    long size = 0;
    int16_t samples = 1;
    Part part{0, 0};
    bool assemble = false, resume = false, check = false;
};

enum { POSTER_SIZE_MAX = 40000 };

// --part, --resume and --assemble: a render in parts needs --size and a file.
int check_parts(const PngRequest &r) {
    bool parts = r.part.n > 0;
    if (!parts && !r.assemble && !r.resume)
        return EXIT_DONE;
    if (parts && r.assemble)
        return usage_error(png_usage, "--part and --assemble are separate runs", "");
    if (r.resume && !parts)
        return usage_error(png_usage, "--resume goes with --part", "");
    if (r.size == 0 || r.out == nullptr || is_standard_output(r.out))
        return usage_error(png_usage, "a render in parts needs --size N and OUT.png", "");
    return EXIT_DONE;
}

int parse_png(int argc, char **argv, PngRequest &r) {
    default_palette(r.palette);
    for (int i = 0; i < argc; ++i) {
        OptionTaken taken = take_colouring_option(argc, argv, i, r.colouring, png_usage);
        if (taken == OPTION_BAD)
            return EXIT_USAGE;
        if (taken == OPTION_TAKEN)
            continue;
        const char *option = argv[i];
        bool valued = std::strcmp(option, "--palette") == 0 || std::strcmp(option, "--size") == 0 ||
                      std::strcmp(option, "--aa") == 0;
        if (valued && i + 1 == argc)
            return usage_error(png_usage, option, " needs a value");
        if (std::strcmp(option, "--part") == 0) {
            if (i + 1 == argc || !parse_part(argv[++i], r.part))
                return usage_error(png_usage, (std::string("--part takes ") + part_range + ": ").c_str(),
                                   i < argc ? argv[i] : "");
        } else if (std::strcmp(option, "--assemble") == 0) {
            r.assemble = true;
        } else if (std::strcmp(option, "--resume") == 0) {
            r.resume = true;
        } else if (std::strcmp(option, "--check") == 0) {
            r.check = true;
        } else if (std::strcmp(option, "--palette") == 0) {
            if (!parse_palette(argv[++i], r.palette))
                return EXIT_USAGE;
        } else if (std::strcmp(option, "--size") == 0) {
            if (!long_from_decimal(argv[++i], 2, POSTER_SIZE_MAX, r.size))
                return usage_error(png_usage, "the size must be 2 ... 40000: ", argv[i]);
        } else if (std::strcmp(option, "--aa") == 0) {
            if (!parse_number(argv[++i], 1, SAMPLES_MAX, r.samples))
                return usage_error(png_usage, "--aa must be 1 ... 8: ", argv[i]);
        } else if (r.picture == nullptr) {
            r.picture = argv[i];
        } else if (r.out == nullptr) {
            r.out = argv[i];
        } else {
            return usage_error(png_usage, "too many arguments: ", argv[i]);
        }
    }
    if (r.picture == nullptr)
        return usage_error(png_usage, "png needs a picture file", "");
    if (finish_colouring(r.colouring, png_usage) != EXIT_DONE)
        return EXIT_USAGE;
    if (check_parts(r) != EXIT_DONE)
        return EXIT_USAGE;
    // A second picture named by mistake would be written over.
    if (r.out != nullptr && ends_with_extension(r.out))
        return usage_error(png_usage, "the output would replace a picture file: ", r.out);
    return EXIT_DONE;
}

// FILE.png beside FILE.orx, named in its folder.
bool default_output(const char *name, char path[PATH_MAX]) {
    size_t n = std::strlen(name) - (ends_with_extension(name) ? 4 : 0);
    return std::snprintf(path, PATH_MAX, "%.*s.png", static_cast<int>(n), name) < PATH_MAX;
}

// The loader drew point (x, y) at its screen pixel.
void stored_points(const uint8_t *map, std::vector<uint8_t> &rgb) {
    const uint8_t *points = headless_framebuffer() + POINT_SCREEN_Y * SCREEN_WIDTH + POINT_SCREEN_X;
    rgb.resize(3UL * PICTURE_POINTS * PICTURE_POINTS);
    for (int y = 0; y < PICTURE_POINTS; ++y)
        for (int x = 0; x < PICTURE_POINTS; ++x)
            std::memcpy(&rgb[3 * (y * PICTURE_POINTS + x)], map + 3 * points[y * SCREEN_WIDTH + x], 3);
}

void show_rows(long done, long total) { progress_show(done, total); }

// The first word that is no option, or nullptr.
const char *first_word(int argc, char **argv) {
    for (int i = 0; i < argc; ++i) {
        if (argv[i][0] != '-' || argv[i][1] != '-')
            return argv[i];
        bool valued = std::strcmp(argv[i], "--smooth") != 0 && std::strcmp(argv[i], "--assemble") != 0 &&
                      std::strcmp(argv[i], "--resume") != 0 && std::strcmp(argv[i], "--force") != 0 &&
                      std::strcmp(argv[i], "--check") != 0;
        i += valued ? 1 : 0;
    }
    return nullptr;
}

// --check: what the run would refuse has been refused (the bands' folder
// too, for a render in parts); nothing is made.
int report_check(const PngRequest &r, const char *path) {
    bool parts = r.part.n > 0 || r.assemble;
    if (parts && !check_folder((std::string(path) + ".bands").c_str()))
        return EXIT_FAILED;
    std::printf("%s: nothing made (--check)\n", is_standard_output(r.out) ? "standard output" : path);
    return EXIT_DONE;
}

int run_png(int argc, char **argv) {
    const char *first = first_word(argc, argv);
    if (first != nullptr && is_deep_file_name(first))
        return png_of_deep_file(png_usage, argc, argv);
    PngRequest r;
    bool force = take_force(argc, argv);
    int status = parse_png(argc, argv, r);
    if (status != EXIT_DONE)
        return status;
    bool to_stdout = is_standard_output(r.out);
    char path[PATH_MAX];
    if (r.out != nullptr && !to_stdout && !absolute_path(r.out, path))
        return failure("the output path is too long", "");
    const char *name = enter_folder_of(r.picture);
    if (name == nullptr || check_picture(name) != EXIT_DONE)
        return EXIT_FAILED;
    if (r.out == nullptr && !default_output(name, path))
        return failure("the output path is too long", "");
    if (!to_stdout && (status = check_output(name, path, force)) != EXIT_DONE)
        return status;
    if (!start_engine() || !engine_call(load_picture, name))
        return EXIT_FAILED;
    fill_palette(r.palette);
    const PictureHeader header = picture_header;
    if (r.check)
        return report_check(r, path);
    const RenderSquare square{header.left, header.top, header.span, header.depth};
    settle_square_density(r.colouring, square);
    if (r.part.n > 0 || r.assemble) {
        BandJob job{name, path, header, static_cast<int>(r.size), r.samples, &r.palette, &r.colouring};
        return r.assemble ? assemble_bands(job) : render_part(job, r.part, r.resume);
    }
    std::vector<uint8_t> rgb;
    int size = PICTURE_POINTS;
    if (r.size == 0 && r.samples == 1 && !r.colouring.smooth) {
        stored_points(r.palette.map, rgb);
    } else {
        size = r.size != 0 ? static_cast<int>(r.size) : int{PICTURE_POINTS};
        // The picture's colours: the render averages its samples row by row.
        if ((status = check_memory("png", 3L * size * size)) != EXIT_DONE)
            return status;
        const char *slash = to_stdout ? nullptr : std::strrchr(path, '/');
        progress_begin(to_stdout ? "standard output" : slash != nullptr ? slash + 1 : path, "rows");
        render_square(square, size, r.samples,
                      r.palette.map, smooth_colouring(r.colouring), rgb, show_rows);
        progress_end();
    }
    if (!write_picture_png(to_stdout ? nullptr : path, name, header, size, size, rgb,
                           r.palette.label, colouring_text(r.colouring)))
        return cannot_write(to_stdout ? "the PNG" : path);
    if (!to_stdout)
        std::printf("%s\n", path);
    return EXIT_DONE;
}

}  // namespace

const Command png_command = {"png", run_png, png_usage};
