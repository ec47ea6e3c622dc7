// orxtool at: a root picture from shared coordinates, typed as decimals or
// taken to the last bit from the parameters inside a PNG that ORX wrote.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "deep/decimal.h"
#include "engine/region.h"
#include "engine_run.h"
#include "exits.h"
#include "file_checks.h"
#include "state/end_stop.h"
#include "state/geometry.h"
#include "state/state.h"
#include "store/decimal_text.h"
#include "store/deep_limits.h"
#include "store/extended_text.h"
#include "store/picture_text.h"

namespace {

const char at_usage[] =
    "usage: orxtool at RE IM SPAN DEPTH NAME [--force]\n"
    "       orxtool at --from FILE.png NAME [--force]\n"
    "\n"
    "Computes a picture of its own (no parent: it traces like the overview) and\n"
    "saves it as NAME.orx in the current folder. A picture of that name is\n"
    "replaced only with --force.\n"
    "\n"
    "  RE IM    the centre of the square, as decimals (read into 80-bit with\n"
    "           correct rounding)\n"
    "  SPAN     the side of the square, above 0 and at most 8 (the whole set fits\n"
    "           in 4); the points are SPAN / 400 apart. A span below 4e-16 puts\n"
    "           them less than 1e-18 apart, the end stop, where the explorer\n"
    "           stops zooming, and is refused with the orxtool deep line of the\n"
    "           same square, ready to paste; 4e-16 itself is taken\n"
    "  DEPTH    1 ... 32000\n"
    "  NAME     a plain file name of at most 15 characters (a trailing .orx is\n"
    "           taken as the extension)\n"
    "\n"
    "With --from, left, top, span, step and depth are those a PNG of orxtool png\n"
    "or a screenshot carries, bit for bit.\n";

const char end_stop_span[] = " A span below 4e-16 puts the points less than 1e-18 apart.";

// The root header: parent_name empty, origin fields 0.
void set_root_header(long double left, long double top, long double span, long double step,
                     int16_t depth) {
    set_overview_header();
    picture_header.left = left;
    picture_header.top = top;
    picture_header.span = span;
    picture_header.step = step;
    picture_header.depth = depth;
}

int make(const char *typed, bool force) {
    char name[NAME_SIZE];
    if (!typed_name(typed, name))
        return usage_error(at_usage, "not a plain file name of at most 15 characters: ", typed);
    int status = check_replace(name, force);
    if (status != EXIT_DONE)
        return status;
    std::strcpy(current_name, name);
    if (!engine_call(compute_and_save, name))
        return EXIT_FAILED;
    std::printf("%s: %ld bytes\n", name, file_size(name));
    return EXIT_DONE;
}

bool read_coordinate(const char *text, long double &value) {
    return extended_from_decimal(text, value) && std::isfinite(value);
}

// The span the typed form takes, and the one a PNG's square must have.
bool span_allowed(long double span) { return std::isfinite(span) && span > 0 && span <= SPAN_MAX; }

// What is wrong with a PNG's square for a root picture, by the checks the
// typed form makes (a finite centre, the span, the depth, the step the span
// gives, the end stop); nullptr when nothing is.
const char *square_problem(const PictureHeader &h) {
    if (!std::isfinite(h.left) || !std::isfinite(h.top))
        return "its left and top are not two finite numbers";
    if (!span_allowed(h.span))
        return "its span is not above 0 and at most 8";
    if (h.depth < 1 || h.depth > PICTURE_DEPTH_MAX)
        return "its depth is not 1 ... 32000";
    if (!(h.step == step_from_span(h.span)))
        return "its step is not its span / 400";
    if (at_end_stop(h.step))
        return end_stop_message;
    return nullptr;
}

int at_from_png(char **argv, bool force) {
    PictureParameters p;
    find_picture(argv[1]);
    if (check_readable_file(argv[1]) != EXIT_DONE)
        return EXIT_FAILED;
    if (!read_picture_text(argv[1], p))
        return failure((std::string("cannot read ") + argv[1] + " as a PNG: ").c_str(), file_error());
    if (p.from_orx && p.problem[0] != 0) {
        std::fprintf(stderr, "orxtool: %s: %s\n", argv[1], p.problem);
        return EXIT_FAILED;
    }
    if (!p.from_orx || !p.have_region || !p.have_depth)
        return failure("a PNG without ORX picture parameters: ", argv[1]);
    if (const char *problem = square_problem(p.header)) {
        std::fprintf(stderr, "orxtool: %s: the square it carries cannot be a picture: %s\n", argv[1], problem);
        return EXIT_FAILED;
    }
    if (!start_engine())
        return EXIT_FAILED;
    set_root_header(p.header.left, p.header.top, p.header.span, p.header.step, p.header.depth);
    return make(argv[2], force);
}

// The deep command of the same square and depth, with the decimals typed
// (none when they are no square deep takes: no plain decimals, as a hex
// float is, or past its bounds), into NAME.png.
std::vector<std::string> deep_of_square(char **argv, int16_t depth, const char *name) {
    if (deep_square_problem(argv[0], argv[1], argv[2]) != nullptr)
        return {};
    std::string png = name;
    png.replace(png.size() - 4, 4, ".png");
    return {argv[0], argv[1], argv[2], std::to_string(depth), png};
}

int run_at(int argc, char **argv) {
    bool force = take_force(argc, argv);
    if (argc == 3 && std::strcmp(argv[0], "--from") == 0)
        return at_from_png(argv, force);
    if (argc != 5)
        return usage_error(at_usage, "at takes RE IM SPAN DEPTH NAME, or --from FILE.png NAME", "");
    long double re, im, span = -1;
    int16_t depth;
    if (!read_coordinate(argv[0], re) || !read_coordinate(argv[1], im))
        return usage_error(at_usage, "the centre must be two decimal numbers: ", "RE IM");
    // A positive span too small for 80-bit arithmetic lies far past the end stop.
    bool underflow = read_coordinate(argv[2], span) && span == 0 && decimal_sign(argv[2]) == 1;
    if (!underflow && (!read_coordinate(argv[2], span) || !span_allowed(span)))
        return usage_error(at_usage, "the span must be a decimal number above 0 and at most 8: ", argv[2]);
    if (!parse_number(argv[3], 1, PICTURE_DEPTH_MAX, depth))
        return usage_error(at_usage, "the depth must be 1 ... 32000: ", argv[3]);
    char name[NAME_SIZE];
    if (!typed_name(argv[4], name))
        return usage_error(at_usage, "not a plain file name of at most 15 characters: ", argv[4]);
    if (underflow)
        return end_stop_failure(end_stop_span, deep_of_square(argv, depth, name));
    if (!start_engine())
        return EXIT_FAILED;
    set_root_header(centred_left(re, span), centred_top(im, span), span, step_from_span(span), depth);
    if (at_end_stop(picture_header.step))
        return end_stop_failure(end_stop_span, deep_of_square(argv, depth, name));
    return make(argv[4], force);
}

}  // namespace

const Command at_command = {"at", run_at, at_usage};
