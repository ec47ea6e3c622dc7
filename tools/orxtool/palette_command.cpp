// orxtool palette: a built-in palette as a colour map file, to edit and
// give back with --palette, or to use in other fractal programs.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "display/colour_map.h"
#include "engine_run.h"
#include "exits.h"
#include "file_checks.h"
#include "palette_option.h"
#include "platform/platform.h"

namespace {

const char palette_usage[] =
    "usage: orxtool palette N OUT.map [--force]\n"
    "\n"
    "Writes palette N (1 ... 6, as the window counts them) as a colour map file:\n"
    "256 lines \"R G B\", each 0 ... 255, colour 0 first (the points inside the\n"
    "set), 1 ... 250 the picture colours, 251 ... 255 the explorer's own. The file\n"
    "is taken back by --palette OUT.map. An existing OUT.map is replaced; a\n"
    "picture file never is, whatever its name, nor what is not a regular file; a\n"
    "deep PNG only with --force, and never one that another picture in its folder\n"
    "names as its parent.\n";

// As a PNG is written: a temporary file beside the output, renamed over it
// when whole; a failure removes only the temporary file. nullptr when
// written, else why not.
const char *write_text_output(const char *path, const std::string &text) {
    char temp[PATH_MAX];
    if (!temporary_write(path, text.data(), static_cast<long>(text.size()), temp) ||
        !temporary_publish(temp, path))
        return file_error();
    return nullptr;
}

int run_palette(int argc, char **argv) {
    bool force = take_force(argc, argv);
    if (argc != 2)
        return usage_error(palette_usage, "palette takes a number and a file", "");
    int16_t number;
    if (!parse_number(argv[0], 1, 6, number))
        return usage_error(palette_usage, "the palette must be 1 ... 6: ", argv[0]);
    if (ends_with_extension(argv[1]))
        return usage_error(palette_usage, "the output would replace a picture file: ", argv[1]);
    int status = check_output(nullptr, argv[1], force);
    if (status != EXIT_DONE)
        return status;
    if (!start_engine())
        return EXIT_FAILED;
    PaletteChoice choice;
    choice.number = number;
    fill_palette(choice);
    if (const char *why = write_text_output(argv[1], format_colour_map(choice.map))) {
        std::fprintf(stderr, "orxtool: cannot write %s: %s\n", argv[1], why);
        return EXIT_FAILED;
    }
    std::printf("%s\n", argv[1]);
    return EXIT_DONE;
}

}  // namespace

const Command palette_command = {"palette", run_palette, palette_usage};
