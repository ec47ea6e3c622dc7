// orxtool deep: a picture past the end stop of 80-bit arithmetic, from a
// centre and a span typed as decimals of any length, or from a square of
// an .orx picture or a deep PNG, so that a journey goes on as a chain of
// deep PNGs, each naming its parent and the square it came from.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "colouring.h"
#include "commands.h"
#include "deep/child_square.h"
#include "deep/decimal.h"
#include "deep/deep.h"
#include "deep/deep_text.h"
#include "deep_orxd.h"
#include "deep_output.h"
#include "engine_run.h"
#include "exits.h"
#include "file_checks.h"
#include "memory_check.h"
#include "long_chain.h"
#include "palette_option.h"
#include "progress.h"
#include "render.h"
#include "store/chain.h"
#include "store/deep_file.h"
#include "store/extended_text.h"

namespace {

const char deep_usage[] =
    "usage: orxtool deep RE IM SPAN DEPTH OUT.png|OUT.orxd [--size N] [--aa K]\n"
    "                    [--palette N|MAP] [--counts FILE] [--force]\n"
    "                    [--smooth [--density D|auto] [--offset O]]\n"
    "       orxtool deep --from PIC X0 Y0 SIZE DEPTH OUT.png|OUT.orxd [--size N]\n"
    "                    [--aa K] [--palette N|MAP] [--counts FILE] [--force]\n"
    "                    [--smooth [--density D|auto] [--offset O]]\n"
    "\n"
    "Renders the square of side SPAN centred on RE + IM i, at any depth below\n"
    "the end stop, as a PNG of N x N points: s = SPAN / (N - 1), point (i, j) is\n"
    "RE + (i - (N-1)/2) s, IM + ((N-1)/2 - j) s, row 0 at the top. Each point's\n"
    "count is the explorer's: the steps from z = 0 until |z|^2 >= 4, or DEPTH + 1,\n"
    "coloured by the explorer's rule (counts past 32,767 fold the same way).\n"
    "\n"
    "  RE IM    the centre, decimals of any length (1e-3 and -0.75 forms)\n"
    "  SPAN     the side, a decimal above 0 and at most 8 (the whole set fits\n"
    "           in 4), the points at least 1e-100000 apart\n"
    "  DEPTH    1 ... 10000000\n"
    "\n"
    "With --from, the square of SIZE points with top-left point (X0, Y0) of\n"
    "PIC, as zoom picks it: PIC is an .orx picture at any level (its 80-bit\n"
    "values taken exactly, the end stop included; the square ends at point 400\n"
    "at the latest), a deep picture file NAME.orxd or a deep PNG (their exact\n"
    "decimals; the square ends at their last point at the latest). The output\n"
    "names PIC as its parent.\n"
    "\n"
    "  --size N        points a side, 2 ... 10000 (default 401)\n"
    "  --aa K          K x K samples averaged per pixel, 1 ... 8\n"
    "  --palette N     one of the six palettes (default 1), or a colour map file\n"
    "  --counts FILE   also the raw counts: one text row of N numbers a line,\n"
    "                  top row first (-, /dev/stdout, /dev/stderr: the stream)\n"
    "  --force         replace a deep PNG already there (never one that another\n"
    "                  picture in its folder names as its parent)\n"
    "  --smooth        colours by the continuous escape value (--density D,\n"
    "                  --offset O), as orxtool png --smooth does; --density auto\n"
    "                  takes the density at which the picture's own samples, from\n"
    "                  the 5th to the 95th percentile of the escaped ones' values,\n"
    "                  span two turns of the palette (1000 entries): the choice\n"
    "                  for deep pictures, whose counts run into the tens of\n"
    "                  thousands; a picture of more than 2048 x 2048 samples\n"
    "                  takes them from 401 x 401 points of its square, computed\n"
    "                  first, so that its samples are never all held\n"
    "\n"
    "How: a reference orbit of the centre in MPFR, at the bits from the\n"
    "centre's magnitude down to the spacing plus 96; every point by\n"
    "perturbation against it in 80-bit, rebased to the orbit's start when it\n"
    "comes nearer 0 than to the reference or the reference ends, with bilinear\n"
    "approximation skipping iterations where the linear term is all that counts.\n"
    "Every perturbed orbit carries a bound of its rounding errors: a point whose\n"
    "bound grew too large for its escape tests to be sure is computed again in\n"
    "pairs of doubles (about 106 bits), if still unsure in pairs of 80-bit\n"
    "numbers (about 128 bits), then in MPFR at 320 bits, and the few still\n"
    "unsure after that against a reference of their own neighbourhood, at last\n"
    "their own MPFR orbit at rising precision until its count stops changing,\n"
    "so that every count is the exact decimal point's or is said to be unsettled;\n"
    "the output line says how many references that took (chaotic places need\n"
    "many, and time).\n"
    "Spacings of 1e-17 and more are iterated directly in 80-bit. On every core\n"
    "(ORX_THREADS, --threads); a progress line with the time left on a terminal.\n"
    "\n"
    "The PNG carries the square as exact decimals, the depth, the size, the\n"
    "precision, the parent and its square, the chain down from the overview and\n"
    "the palette as text chunks (orxtool info shows them). OUT.png and the\n"
    "counts are written through temporary files and take their names together:\n"
    "a refused, failed or interrupted run leaves no new file and the old ones\n"
    "as they were. A run that would not fit in the memory free (what it holds\n"
    "is counted first: its bands of samples, the reference orbits and what is\n"
    "built on them, the picture, the counts) is refused before it begins.\n"
    "An output that is a symbolic link is written at the end of\n"
    "its links (a link to no file is refused). Bad input is refused with exit\n"
    "status 2.\n"
    "\n"
    "An OUT ending in .orxd is a deep picture file in place of the PNG: the same\n"
    "parameters, every point's count and smooth value, the palette (1 ... 6)\n"
    "and the colouring, which orxtool png colours and the explorer opens. It\n"
    "takes one sample a point (no --aa). An existing .orxd is replaced only with\n"
    "--force, and never while a picture of its folder names it as its parent.\n";

enum { PICTURE_POINTS_DEFAULT = 401 };

struct DeepRequest {
    std::vector<char *> words;  // the arguments that are no options
    bool from = false;
    int16_t size = PICTURE_POINTS_DEFAULT, samples = 1;
    PaletteChoice palette;
    ColouringChoice colouring;
    char *counts = nullptr;
    bool force = false;
};

int take_option(int argc, char **argv, int &i, DeepRequest &r) {
    const char *option = argv[i];
    if (i + 1 == argc)
        return usage_error(deep_usage, option, " needs a value");
    const char *value = argv[++i];
    if (std::strcmp(option, "--size") == 0) {
        if (!parse_number(value, 2, RENDER_SIZE_MAX, r.size))
            return usage_error(deep_usage, "the size must be 2 ... 10000: ", value);
    } else if (std::strcmp(option, "--aa") == 0) {
        if (!parse_number(value, 1, SAMPLES_MAX, r.samples))
            return usage_error(deep_usage, "--aa must be 1 ... 8: ", value);
    } else if (std::strcmp(option, "--palette") == 0) {
        if (!parse_palette(value, r.palette))
            return EXIT_USAGE;
    } else {
        r.counts = argv[i];
    }
    return EXIT_DONE;
}

int parse_deep(int argc, char **argv, DeepRequest &r) {
    default_palette(r.palette);
    for (int i = 0; i < argc; ++i) {
        OptionTaken taken = take_colouring_option(argc, argv, i, r.colouring, deep_usage);
        if (taken == OPTION_BAD)
            return EXIT_USAGE;
        if (taken == OPTION_TAKEN)
            continue;
        const char *a = argv[i];
        if (std::strcmp(a, "--from") == 0) {
            r.from = true;
        } else if (std::strcmp(a, "--force") == 0) {
            r.force = true;
        } else if (std::strcmp(a, "--size") == 0 || std::strcmp(a, "--aa") == 0 ||
                   std::strcmp(a, "--palette") == 0 || std::strcmp(a, "--counts") == 0) {
            int status = take_option(argc, argv, i, r);
            if (status != EXIT_DONE)
                return status;
        } else if (a[0] == '-' && a[1] == '-') {
            return usage_error(deep_usage, "unknown option: ", a);
        } else {
            r.words.push_back(argv[i]);
        }
    }
    size_t wanted = r.from ? 6 : 5;
    if (r.words.size() != wanted)
        return usage_error(deep_usage,
                           r.from ? "deep --from takes PIC X0 Y0 SIZE DEPTH OUT.png"
                                  : "deep takes RE IM SPAN DEPTH OUT.png",
                           "");
    // Only these names are taken back by deep --from, movie, trail and the
    // explorer: a PNG under any other would be a dead end.
    if (!ends_with_extension(r.words.back(), ".png") && !is_deep_file_name(r.words.back()))
        return usage_error(deep_usage, "OUT is a PNG (NAME.png) or a deep picture file (NAME.orxd): ",
                           r.words.back());
    if (is_deep_file_name(r.words.back()) && r.samples != 1)
        return usage_error(deep_usage, "an .orxd holds one count a point: --aa goes with a PNG", "");
    if (is_deep_file_name(r.words.back()) && r.palette.number == 0)
        return usage_error(deep_usage, "an .orxd takes a palette 1 ... 6, not a map file: ", r.palette.label);
    return finish_colouring(r.colouring, deep_usage);
}

bool parse_depth(const char *text, int32_t &depth) {
    long n;
    if (!long_from_decimal(text, 1, DEEP_DEPTH_MAX, n))
        return false;
    depth = static_cast<int32_t>(n);
    return true;
}

const char *base_name(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// ---- the square -----------------------------------------------------------------

int square_of_numbers(const DeepRequest &r, DeepParameters &p) {
    p.square.re = r.words[0];
    p.square.im = r.words[1];
    p.square.span = r.words[2];
    if (!is_decimal(r.words[0]) || !is_decimal(r.words[1]))
        return usage_error(deep_usage, "the centre must be two decimal numbers: ", "RE IM");
    if (decimal_sign(r.words[2]) <= 0)
        return usage_error(deep_usage, "the span must be a decimal number above 0 and at most 8: ", r.words[2]);
    if (!parse_depth(r.words[3], p.square.depth))
        return usage_error(deep_usage, "the depth must be 1 ... 10000000: ", r.words[3]);
    std::string error;
    if (!deep_settle(p.square, r.size, error))
        return usage_error(deep_usage, error.c_str(), "");
    p.chain = p.name;
    return EXIT_DONE;
}

struct ParentSquare {
    int x0, y0, side;
};

int parse_parent_square(const DeepRequest &r, int last, ParentSquare &s) {
    int16_t x0, y0, side;
    if (!parse_number(r.words[1], 0, last - 1, x0) || !parse_number(r.words[2], 0, last - 1, y0))
        return usage_error(deep_usage, "the corner is not a point of the picture: ", "X0 Y0");
    int room = last - (x0 > y0 ? x0 : y0);
    if (!parse_number(r.words[3], 1, room, side))
        return usage_error(deep_usage, "the square is not inside the picture (SIZE 1 ... ",
                           (std::to_string(room) + " from that corner): " + r.words[3]).c_str());
    s = ParentSquare{x0, y0, side};
    return EXIT_DONE;
}

int square_of_orx(const DeepRequest &r, const char *name, DeepParameters &p) {
    if (check_picture(name) != EXIT_DONE)
        return EXIT_USAGE;
    PictureHeader header;
    ChainEnd problem;
    if (!read_sound_header(name, header, problem))
        return refusal("not a picture file: ", name);
    ParentSquare s;
    int status = parse_parent_square(r, PICTURE_POINTS_DEFAULT - 1, s);
    if (status != EXIT_DONE)
        return status;
    child_of_picture(header, s.x0, s.y0, s.side, p.square.depth, r.size, p.square);
    static PictureChain chain;
    read_chain(name, chain);
    p.chain = p.name + " < " + chain_text(chain);
    p.origin_x = s.x0, p.origin_y = s.y0, p.origin_size = s.side;
    return EXIT_DONE;
}

int square_of_deep_png(const DeepRequest &r, const char *path, DeepParameters &p) {
    DeepParameters parent;
    std::string problem;
    DeepTextRead read = read_deep_text(path, parent, &problem);
    if (read == DEEP_TEXT_NONE)
        return refusal("not a deep picture: ", path);
    if (read != DEEP_TEXT_FOUND)
        return refusal((std::string(path) + ": ").c_str(), problem.c_str());
    ParentSquare s;
    int status = parse_parent_square(r, parent.size - 1, s);
    if (status != EXIT_DONE)
        return status;
    child_of_deep(parent, s.x0, s.y0, s.side, p.square.depth, r.size, p.square);
    p.chain = child_chain(p.name, parent, base_name(path));
    p.origin_x = s.x0, p.origin_y = s.y0, p.origin_size = s.side;
    return EXIT_DONE;
}

int square_of_deep_file(const DeepRequest &r, const char *name, DeepParameters &p) {
    DeepFile file;
    std::string error;
    if (!deep_file_read_head(name, file, error))
        return failure(error.c_str(), "");
    DeepParameters parent;
    parameters_of_deep_file(file, name, parent);
    ParentSquare s;
    int status = parse_parent_square(r, parent.size - 1, s);
    if (status != EXIT_DONE)
        return status;
    child_of_deep(parent, s.x0, s.y0, s.side, p.square.depth, r.size, p.square);
    p.chain = p.name + " < " + long_chain_text(name);
    p.origin_x = s.x0, p.origin_y = s.y0, p.origin_size = s.side;
    return EXIT_DONE;
}

// The parent is read in its own folder, where its chain is.
int square_of_parent(const DeepRequest &r, DeepParameters &p) {
    if (!parse_depth(r.words[4], p.square.depth))
        return usage_error(deep_usage, "the depth must be 1 ... 10000000: ", r.words[4]);
    if (check_readable_file(r.words[0]) != EXIT_DONE)
        return EXIT_USAGE;
    p.parent = base_name(r.words[0]);
    if (ends_with_extension(r.words[0], ".png"))
        return square_of_deep_png(r, r.words[0], p);
    const char *name = enter_folder_of(r.words[0]);
    if (name == nullptr)
        return EXIT_FAILED;
    return is_deep_file_name(name) ? square_of_deep_file(r, name, p) : square_of_orx(r, name, p);
}

// ---- the work ------------------------------------------------------------------

// The outputs are checked before any work: never the parent or a picture
// it traces back to; an .orxd as a picture file of its own kind (replaced
// only when forced, never while a picture names it as its parent), the PNG
// and the counts as check_deep_outputs checks them.
int check_outputs(const char *picture, const char *out, const char *counts, bool force) {
    if (int status = picture != nullptr ? check_not_ancestor(picture, out) : EXIT_DONE; status != EXIT_DONE)
        return status;
    if (counts != nullptr && is_deep_file_name(counts))
        return refusal("the counts would replace a deep picture file: ", counts);
    if (!is_deep_file_name(out))
        return check_deep_outputs(picture, out, counts, force);
    if (counts != nullptr && ends_with_extension(counts))
        return refusal("the output would replace a picture file: ", counts);
    int status = check_deep_file_output(picture, out, force);
    if (status == EXIT_DONE && counts != nullptr && standard_stream(counts) < 0)
        status = check_png_output(picture, counts);
    if (status == EXIT_DONE && counts != nullptr && std::strcmp(out, counts) == 0)
        status = refusal("the counts and the PNG would be the same file: ", out);
    return status;
}

const char *progress_name;  // the output's name, for the progress line

// What the render makes: the picture's colours and, when asked for, its
// pixels' counts, each band of the sample grid turned into them as it is
// done, so that the samples are never all held.
struct DeepOutputs {
    DeepRequest *request;
    int samples;
    std::vector<uint8_t> rgb;
    std::vector<int32_t> counts;
    bool with_counts;
    long held = 0;              // bytes of the picture and the counts, beside the render
    int memory = EXIT_DONE;     // check_memory's answer once the reference is known
};

// The render's memory with its reference orbit known, beside what is held.
bool fits(void *context, long bytes) {
    DeepOutputs &out = *static_cast<DeepOutputs *>(context);
    out.memory = check_memory("deep", out.held + bytes);
    return out.memory == EXIT_DONE;
}

void band_done(void *context, const DeepPicture &band) {
    DeepOutputs &out = *static_cast<DeepOutputs *>(context);
    colour_counts(band, out.samples, out.request->palette.map, smooth_colouring(out.request->colouring), out.rgb);
    if (out.with_counts)
        pixel_counts(band, out.samples, out.counts);
}

// Sample points a band holds at most (about 13 bytes each with smooth
// colouring), so that the grid's memory stays that of a band.
constexpr long BAND_POINTS = 1L << 22;
// --density auto of a grid of more samples than a band takes the density
// from this many points a side of the same square, computed first, as png
// takes it from the square's 401 x 401 points; a grid of no more samples
// than a band takes it from all its own, held whole.
enum { DENSITY_PROBE_POINTS = 401 };

bool automatic_density(const DeepRequest &r) { return r.colouring.smooth && r.colouring.automatic; }

// The grid's own samples give the density: it is held whole.
bool density_of_own_grid(const DeepRequest &r, int size, int samples) {
    long side = static_cast<long>(size) * samples;
    return automatic_density(r) && side * side <= BAND_POINTS;
}

DeepOptions options_for(const DeepRequest &r, int size, int samples) {
    DeepOptions options;
    options.samples = samples;
    options.smooth = r.colouring.smooth;
    options.progress = show_deep_progress;
    options.band_done = band_done;
    options.fits = fits;
    long side = static_cast<long>(size) * samples;
    if (!density_of_own_grid(r, size, samples))
        options.band_rows = samples * static_cast<int>(std::max(1L, BAND_POINTS / (side * samples)));
    return options;
}

bool rendered(const DeepSquare &square, int size, const DeepOptions &options, DeepPicture &grid) {
    progress_begin(progress_name, "");
    std::string error;
    bool ok = deep_render(square, size, options, grid, error);
    progress_end();
    if (!ok && static_cast<DeepOutputs *>(options.context)->memory == EXIT_DONE)
        std::fprintf(stderr, "orxtool: %s\n", error.c_str());
    return ok;
}

void settle_from(DeepRequest &r, DeepParameters &p, const DeepPicture &grid) {
    std::vector<double> values;
    picture_values(grid, values);
    settle_density(r.colouring, values.data(), values.size());
    p.colouring = colouring_text(r.colouring);
}

// The density from the probe of the square, before any band is coloured.
bool settle_probe_density(DeepOutputs &out, DeepParameters &p) {
    DeepRequest &r = *out.request;
    DeepOptions probe;
    probe.smooth = true;
    probe.progress = show_deep_progress;
    probe.context = &out;
    probe.fits = fits;
    DeepPicture grid;
    if (!rendered(p.square, DENSITY_PROBE_POINTS, probe, grid))
        return false;
    settle_from(r, p, grid);
    return true;
}

bool render(DeepParameters &p, DeepOutputs &out, DeepPicture &grid) {
    DeepRequest &r = *out.request;
    DeepOptions options = options_for(r, p.size, out.samples);
    options.context = &out;
    bool own = density_of_own_grid(r, p.size, out.samples);
    if (automatic_density(r) && !own && !settle_probe_density(out, p))
        return false;
    if (!rendered(p.square, p.size, options, grid))
        return false;
    if (grid.rows < grid.size)
        return true;  // every band is done
    if (own)
        settle_from(r, p, grid);
    band_done(&out, grid);  // the grid in one band
    return true;
}

// What the run holds beside its renders: the picture's colours and the
// counts with their text (a count is at most 8 digits and its blank).
long held_memory(const DeepParameters &p, bool counts) {
    long pixels = static_cast<long>(p.size) * p.size;
    return 3 * pixels + (counts ? pixels * static_cast<long>(sizeof(int32_t) + 9) : 0);
}

// The largest of the run's renders (the colours', the one of the pixels'
// own points for the counts, the density's probe; one at a time) before
// their reference orbits are known: their sample points; for an .orxd,
// its one render of the whole grid.
long samples_memory(const DeepRequest &r, const DeepParameters &p, bool counts, bool deep_file) {
    if (deep_file) {  // the whole grid with its smooth values, and the file made of it
        DeepOptions whole;
        whole.smooth = true;
        return 2 * deep_memory(p.size, 0, whole);
    }
    long bytes = deep_memory(p.size, 0, options_for(r, p.size, r.samples));
    if (counts && r.samples % 2 == 0) {
        DeepRequest plain = r;
        plain.colouring.smooth = false;
        bytes = std::max(bytes, deep_memory(p.size, 0, options_for(plain, p.size, 1)));
    }
    if (automatic_density(r) && !density_of_own_grid(r, p.size, r.samples)) {
        DeepOptions probe;
        probe.smooth = true;
        bytes = std::max(bytes, deep_memory(DENSITY_PROBE_POINTS, 0, probe));
    }
    return bytes;
}

// An .orxd output: every point's count and smooth value on the whole grid
// (kept whatever the colouring, so that it can be coloured either way
// later) and the counts beside it; an automatic density is settled from the
// picture's own values first and named in p.
int write_deep_file(DeepRequest &r, DeepParameters &p, const char *out, const char *counts, DeepPicture &grid) {
    if (!render_deep(p, r.samples, true, progress_name, grid))
        return EXIT_USAGE;
    settle_picture_density(r.colouring, grid, p);
    DeepFile deep;
    deep_file_of(p, grid, r.palette.number, r.colouring, deep);
    std::string error;
    if (!deep_file_write(out, deep, error))
        return failure(error.c_str(), "");
    std::vector<int32_t> values;
    if (counts != nullptr) {
        pixel_counts(grid, r.samples, values);
        if (!write_counts(counts, p.size, values))
            return cannot_write(counts);
    }
    return EXIT_DONE;
}

// The references made besides the square's own, for the output line.
std::string other_references(long more) {
    if (more <= 0)
        return "every point against it";
    return std::to_string(more) + (more == 1 ? " more reference" : " more references") +
           " for the points that needed their own";
}

int write_outputs(DeepRequest &r, DeepParameters &p, const char *out, const char *counts) {
    // What is known before the work is checked first, the rest once each
    // render's reference orbit is (fits).
    long held = held_memory(p, counts != nullptr);
    int status = check_memory("deep", held + samples_memory(r, p, counts != nullptr, is_deep_file_name(out)));
    if (status != EXIT_DONE)
        return status;
    DeepPicture grid;
    if (is_deep_file_name(out)) {
        status = write_deep_file(r, p, out, counts, grid);
    } else {
        // The pixels' own counts come with the colours when each pixel has a
        // sample on its point (an odd number a side), else from a grid of
        // their own points.
        DeepOutputs outputs{&r, r.samples, {}, {}, counts != nullptr && r.samples % 2 == 1, held};
        if (!render(p, outputs, grid))
            return outputs.memory != EXIT_DONE ? outputs.memory : EXIT_USAGE;
        if (counts != nullptr && r.samples % 2 == 0) {
            DeepRequest plain = r;
            plain.colouring.smooth = false;
            DeepOutputs own{&plain, 1, {}, {}, true, held};
            DeepParameters same = p;
            DeepPicture points;
            if (!render(same, own, points))
                return own.memory != EXIT_DONE ? own.memory : EXIT_FAILED;
            outputs.counts = std::move(own.counts);
        }
        if (const char *failed = write_deep_outputs(out, counts, p, outputs.rgb, outputs.counts))
            return cannot_write(failed);
    }
    if (status != EXIT_DONE)
        return status;
    std::printf("%s\n", out);
    std::string how = "80-bit iteration";
    if (grid.precision > 0)
        how = "reference " + std::to_string(grid.reference_length) + " iterations at " +
              std::to_string(grid.precision) + " bits, " + other_references(grid.references - 1);
    std::printf("%d x %d points, depth %d, %s, %.2f s\n", p.size, p.size, p.square.depth, how.c_str(),
                grid.total_seconds);
    if (grid.doubtful_points > 0)
        std::printf("%ld points unsettled: their counts may be wrong (no count was proven, at any precision tried)\n",
                    grid.doubtful_points);
    return EXIT_DONE;
}

int run_deep(int argc, char **argv) {
    DeepRequest r;
    int status = parse_deep(argc, argv, r);
    if (status != EXIT_DONE)
        return status;
    char out[PATH_MAX], counts[PATH_MAX];
    // An .orxd is a picture: an existing one is found as the explorer finds
    // it, so that the guards below see the file the explorer would open.
    if (is_deep_file_name(r.words.back()))
        find_picture(r.words.back());
    if (!absolute_path(r.words.back(), out) || (r.counts != nullptr && !output_path(r.counts, counts)))
        return failure("the output path is too long", "");
    DeepParameters p;
    p.name = base_name(out);
    p.size = r.size;
    p.samples = r.samples;
    p.palette = r.palette.label;
    p.colouring = r.colouring.smooth ? colouring_text(r.colouring) : "counts";
    char picture[PATH_MAX] = "";
    if (r.from)
        find_picture(r.words[0]);
    if (r.from && !absolute_path(r.words[0], picture))
        return failure("the input path is too long", "");
    status = r.from ? square_of_parent(r, p) : square_of_numbers(r, p);
    if (status == EXIT_DONE)
        status = check_outputs(r.from ? picture : nullptr, out, r.counts ? counts : nullptr, r.force);
    if (status != EXIT_DONE)
        return status;
    if (!start_engine())
        return EXIT_FAILED;
    fill_palette(r.palette);
    progress_name = p.name.c_str();
    return write_outputs(r, p, out, r.counts ? counts : nullptr);
}

}  // namespace

const Command deep_command = {"deep", run_deep, deep_usage};
