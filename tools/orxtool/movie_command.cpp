// orxtool movie: a continuous zoom from the overview down a picture's chain,
// as numbered PNG frames and, when ffmpeg is installed, a film; computed in
// one process or in parts (--part, --assemble), frame by frame or from key
// frames (--keyframes). This file reads the arguments and runs the steps:
// the path is movie_path.h, the frames movie_frames.h, the key frames
// movie_keys.h and the film movie_film.h.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "arguments.h"
#include "colouring.h"
#include "commands.h"
#include "deep/decimal.h"
#include "deep/deep.h"
#include "engine_run.h"
#include "exits.h"
#include "file_checks.h"
#include "long_chain.h"
#include "store/deep_file.h"
#include "movie_deep.h"
#include "movie_density.h"
#include "movie_film.h"
#include "movie_frames.h"
#include "movie_keys.h"
#include "movie_path.h"
#include "movie_request.h"
#include "palette_option.h"
#include "part_lock.h"
#include "parts.h"
#include "printable.h"
#include "render.h"
#include "store/chain.h"
#include "store/extended_text.h"

namespace {

const char movie_usage[] =
    "usage: orxtool movie FILE.orx|DEEP.png|DEEP.orxd DIR --frames N --size S [--aa K]\n"
    "                     [--palette N|MAP] [--smooth [--density D|auto] [--offset O]]\n"
    "                     [--fps F] [--resume] [--no-video] [--force] [--keyframes]\n"
    "                     [--part K/N | --assemble] [--check]\n"
    "                     [--to DEEP.png|DEEP.orxd | --to RE IM SPAN [--depth D]]\n"
    "\n"
    "Renders a continuous zoom from the overview down FILE's chain of parents to\n"
    "FILE as N frames (2 ... 100000) of S x S points (2 ... 10000), written as\n"
    "DIR/frame00001.png, ... (DIR is made when missing). Between two pictures of\n"
    "the chain the logarithm of the span moves evenly, so the zoom speed is even,\n"
    "the square shrinks towards the point the child's square closes in on, and\n"
    "the depth grows from the parent's to the child's. The first frame is the\n"
    "overview's square and the last FILE's. Frames are computed on every core,\n"
    "with a progress line and the time left on a terminal.\n"
    "\n"
    "  --aa K       K x K samples per pixel (1 ... 8, default 1)\n"
    "  --palette    1 ... 6 or a colour map file, as for orxtool png\n"
    "  --smooth     colours by the continuous escape value, with --density D and\n"
    "               --offset O, as for orxtool png; --density auto gives each\n"
    "               frame the density of its place on the path, settled from\n"
    "               small renders where the key frames stand (one per halving\n"
    "               of the span) and smoothed over them, so that it follows the\n"
    "               zoom without flicker (the same in every part)\n"
    "  --fps F      frames per second of the film (1 ... 120, default 25)\n"
    "  --resume     go on with a run that was cut short: a frame already in DIR\n"
    "               is kept when everything that made it is the same (square,\n"
    "               size, depth, palette and its colours, --aa), else made again\n"
    "  --no-video   frames only\n"
    "  --force      replace an existing DIR.mp4\n"
    "  --keyframes  computes one key frame per halving of the span along the path,\n"
    "               at twice the size (DIR/key00001.png, ...), and makes every\n"
    "               frame from the key frame whose square just holds it, its\n"
    "               middle filled from the next deeper one, each pixel the average\n"
    "               of the key pixels it covers: at 25 frames per second and an\n"
    "               even zoom of a halving a second or two, a tenth of the points\n"
    "               to compute or less\n"
    "  --part K/N   computes only part K of N (1 <= K <= N, N <= 10000) of the\n"
    "               frames, or with --keyframes of the key frames, dealt out in\n"
    "               turn so that every part gets about the same work; the parts\n"
    "               together make the frames of one process, byte for byte. A\n"
    "               part makes no film, refuses frames of its own already in DIR\n"
    "               without --resume, and a second process of the same part is\n"
    "               refused while the first runs\n"
    "  --assemble   once every part has run: makes the film (with --keyframes,\n"
    "               first the frames from the key frames); when frames or key\n"
    "               frames are missing, names them and fails (status 1)\n"
    "  --check      computes and writes nothing: refuses what the same line\n"
    "               without --check would refuse (the pictures, the path, the\n"
    "               folder, the film), else says what it would make (status 0);\n"
    "               submit.sh checks a farm job this way before submitting it\n"
    "\n"
    "Past the end stop: a deep PNG (orxtool deep) as FILE continues its chain\n"
    "from the .orx picture it came from through the deep PNGs down to it; --to\n"
    "DEEP.png goes on from FILE to that deep picture (through the deep PNGs of\n"
    "its chain that lie below FILE, when FILE is in its chain; DEEP.png in\n"
    "FILE's folder), and --to RE IM SPAN to that square, the numbers decimals\n"
    "of any length, at depth D (--depth, 1 ... 10000000; default 1000 for each\n"
    "factor of 10 the span is below 1, at least the last picture's). The zoom\n"
    "speed stays even in the log of the span and the depth grows on. Frames\n"
    "below the last .orx picture's span are computed as orxtool deep computes\n"
    "(perturbation against an MPFR reference) and written as deep PNGs; written\n"
    "safely, kept by --resume and made into the film the same way; --keyframes,\n"
    "--part and --assemble work as for any film, the key frames below that span\n"
    "deep PNGs too. A deep picture file (.orxd, of orxtool deep or the explorer)\n"
    "goes wherever a deep PNG does, and the chains run through both kinds. A\n"
    "parent whose square does not hold its child's (a picture of that name made\n"
    "since) stops the command before any frame, with exit status 1.\n"
    "\n"
    "When ffmpeg is installed, the frames are also made into DIR.mp4 (H.264);\n"
    "otherwise the command to do so is printed. A DIR that already holds frames\n"
    "is refused without --resume; DIR.mp4 is never a picture file, and a film\n"
    "already there is replaced only with --force. When ffmpeg fails, no film is\n"
    "left and the status is 1.\n";

enum { FRAMES_MAX = 100000, FPS_MAX = 120 };

// ---- arguments ---------------------------------------------------------------

// --to DEEP.png, --to DEEP.orxd or --to RE IM SPAN.
bool take_to(int argc, char **argv, int &i, MovieRequest &r) {
    bool file = i + 1 < argc && (ends_with_extension(argv[i + 1], ".png") || is_deep_file_name(argv[i + 1]));
    r.to_words = file ? 1 : 3;
    if (i + r.to_words >= argc)
        return false;
    for (int w = 0; w < r.to_words; ++w)
        r.to[w] = argv[++i];
    return true;
}

bool take_value(int argc, char **argv, int &i, MovieRequest &r) {
    const char *option = argv[i];
    if (std::strcmp(option, "--to") == 0)
        return take_to(argc, argv, i, r);
    if (i + 1 == argc)
        return false;
    const char *value = argv[++i];
    if (std::strcmp(option, "--depth") == 0)
        return long_from_decimal(value, 1, DEEP_DEPTH_MAX, r.to_depth);
    int16_t n;
    if (std::strcmp(option, "--frames") == 0)
        return long_from_decimal(value, 2, FRAMES_MAX, r.frames);
    if (std::strcmp(option, "--size") == 0)
        return parse_number(value, 2, RENDER_SIZE_MAX, r.size);
    if (std::strcmp(option, "--aa") == 0)
        return parse_number(value, 1, SAMPLES_MAX, r.samples);
    if (std::strcmp(option, "--part") == 0)
        return parse_part(value, r.part);
    if (std::strcmp(option, "--fps") == 0 && parse_number(value, 1, FPS_MAX, n)) {
        r.fps = n;
        return true;
    }
    return std::strcmp(option, "--palette") == 0 && parse_palette(value, r.palette);
}

// What an option with a value takes, for the message that refuses one;
// empty for no option of movie.
std::string allowed_values(const char *option) {
    const struct {
        const char *option;
        long low, high;
    } ranges[] = {{"--frames", 2, FRAMES_MAX},     {"--size", 2, RENDER_SIZE_MAX},
                  {"--aa", 1, SAMPLES_MAX},        {"--fps", 1, FPS_MAX},
                  {"--depth", 1, DEEP_DEPTH_MAX}};
    for (const auto &r : ranges)
        if (std::strcmp(option, r.option) == 0)
            return ": it takes " + std::to_string(r.low) + " ... " + std::to_string(r.high);
    if (std::strcmp(option, "--palette") == 0)
        return ": it takes 1 ... 6 or a colour map file";
    if (std::strcmp(option, "--part") == 0)
        return std::string(": it takes ") + part_range;
    if (std::strcmp(option, "--to") == 0)
        return ": it takes a deep PNG, an .orxd or RE IM SPAN";
    return "";
}

int parse_movie(int argc, char **argv, MovieRequest &r) {
    default_palette(r.palette);
    r.force = take_force(argc, argv);
    for (int i = 0; i < argc; ++i) {
        OptionTaken taken = take_colouring_option(argc, argv, i, r.colouring, movie_usage);
        if (taken == OPTION_BAD)
            return EXIT_USAGE;
        if (taken == OPTION_TAKEN)
            continue;
        if (std::strcmp(argv[i], "--resume") == 0) {
            r.resume = true;
        } else if (std::strcmp(argv[i], "--no-video") == 0) {
            r.video = false;
        } else if (std::strcmp(argv[i], "--keyframes") == 0) {
            r.keyframes = true;
        } else if (std::strcmp(argv[i], "--assemble") == 0) {
            r.assemble = true;
        } else if (std::strcmp(argv[i], "--check") == 0) {
            r.check = true;
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            const char *option = argv[i];
            std::string allowed = allowed_values(option);
            if (allowed.empty())
                return usage_error(movie_usage, "unknown option: ", option);
            if (!take_value(argc, argv, i, r))
                return usage_error(movie_usage, "a missing or wrong value for ",
                                   (option + allowed).c_str());
        } else if (r.picture == nullptr) {
            r.picture = argv[i];
        } else if (r.dir == nullptr) {
            r.dir = argv[i];
        } else {
            return usage_error(movie_usage, "too many arguments: ", argv[i]);
        }
    }
    if (r.picture == nullptr || r.dir == nullptr)
        return usage_error(movie_usage, "movie needs a picture and a folder", "");
    if (r.frames == 0 || r.size == 0)
        return usage_error(movie_usage, "movie needs --frames N and --size S", "");
    if (r.part.n != 0 && r.assemble)
        return usage_error(movie_usage, "--part and --assemble are separate runs", "");
    if (r.keyframes && r.size > RENDER_SIZE_MAX / 2)
        return usage_error(movie_usage, "key frames are twice the size: --size up to 5000", "");
    if (r.to_depth != 0 && r.to_words != 3)
        return usage_error(movie_usage, "--depth goes with --to RE IM SPAN", "");
    const char *problem = r.to_words == 3 ? deep_square_problem(r.to[0], r.to[1], r.to[2]) : nullptr;
    if (problem != nullptr)
        return usage_error(movie_usage, "--to RE IM SPAN: ", problem);
    return finish_colouring(r.colouring, movie_usage);
}

// ---- the command ---------------------------------------------------------------

// What a film above the end stop and one past it do in their own ways, so
// that one sequence of steps runs both: how many images this run's kind
// has, computing this run's (its part's) images, checking that every image
// of a kind is there, and composing the frames from the key frames.
struct FilmSteps {
    long count = 0, keys = 0;
    std::function<int()> render;
    std::function<int(FilmImageKind)> check;
    std::function<int()> compose;
    // Key k's log span and the values of its square at size points a side,
    // for --density auto.
    std::function<long double(long)> key_log_span;
    std::function<void(long, int, std::vector<double> &)> key_values;
};

FilmImageKind computed_kind(const MovieRequest &r) { return r.keyframes ? KEY_IMAGE : FRAME_IMAGE; }

// Without --resume: whether DIR holds images the run must not replace
// (said so).
bool holds_images_refused(const MovieRequest &r, const char *dir, const FilmSteps &steps) {
    if (r.resume)
        return false;
    bool held = holds_images(r, dir, computed_kind(r), steps.count) ||
                (r.keyframes && r.part.n == 0 && holds_images(r, dir, FRAME_IMAGE, r.frames));
    if (!held)
        return false;
    std::fprintf(stderr, "orxtool: %s already holds %s: --resume goes on with them\n", dir,
                 r.part.n != 0 ? "images of this part" : "frames");
    return true;
}

// DIR made when missing; images a run without --resume would replace are
// refused (a part: its own; a whole run: the first frame or key frame).
bool prepare_folder(const MovieRequest &r, const char *dir, const FilmSteps &steps) {
    if (!make_folder(dir))
        return false;
    if (r.part.n != 0 && !lock_part(dir, r.part))
        return false;
    return !holds_images_refused(r, dir, steps);
}

// With --density auto, once the run is known to go ahead: the film's
// densities along its path, probed where the key frames stand.
void settle_film_density(MovieRequest &r, const FilmSteps &steps) {
    static DensityCurve curve;
    if (!r.colouring.automatic)
        return;
    make_density_curve(steps.keys, steps.key_log_span,
                       [&](long k, std::vector<double> &values) { steps.key_values(k, DENSITY_PROBE_POINTS, values); },
                       curve);
    r.density = &curve;
}

// The temporary files a killed run left in DIR: a part removes those of
// its own images, a whole run or an assembly those of every image while no
// part runs.
void remove_film_temporaries(const MovieRequest &r, const char *dir) {
    bool part = r.part.n != 0 && !r.assemble;
    FilmImageKind kind = computed_kind(r);
    remove_stale_temporaries(dir, part, [&](const std::string &name) {
        long i = 0;
        if (part)
            return image_of_name(name, kind, i) && item_in_part(i, r.part);
        return image_of_name(name, FRAME_IMAGE, i) || image_of_name(name, KEY_IMAGE, i);
    });
}

// --check: what the run would refuse has been refused; says what it would
// make and makes nothing.
int report_check(const MovieRequest &r, const char *dir, const FilmSteps &steps) {
    if (!check_folder(dir) || (!r.assemble && holds_images_refused(r, dir, steps)))
        return EXIT_FAILED;
    std::string what = std::to_string(r.frames) + " frames of " + std::to_string(r.size) + " points";
    if (r.keyframes)
        what += " from " + std::to_string(steps.keys) + " key frames";
    if (r.part.n != 0)
        what += ", part " + std::to_string(r.part.k) + "/" + std::to_string(r.part.n);
    if (r.assemble)
        what += ", the assembly";
    std::printf("%s: checked for %s; nothing made (--check)\n", dir, what.c_str());
    return EXIT_DONE;
}

// The frames from the key frames, or a check that every frame is there.
int frames_for_film(MovieRequest &r, const FilmSteps &steps) {
    if (!r.keyframes)
        return steps.check(FRAME_IMAGE);
    int status = steps.check(KEY_IMAGE);
    r.resume = true;  // frames an earlier assembly composed are kept
    return status == EXIT_DONE ? steps.compose() : status;
}

int run_steps(MovieRequest &r, const char *dir, const FilmSteps &steps) {
    int status = EXIT_DONE;
    if (r.part.n == 0 && (status = check_film_output(r, dir)) != EXIT_DONE)
        return status;
    if (r.check)
        return report_check(r, dir, steps);
    if (r.assemble) {
        remove_film_temporaries(r, dir);
        settle_film_density(r, steps);
        if ((status = frames_for_film(r, steps)) == EXIT_DONE && (status = make_film(r, dir)) == EXIT_DONE)
            remove_part_locks(dir);
        return status;
    }
    if (!prepare_folder(r, dir, steps))
        return EXIT_FAILED;
    if (r.resume)
        remove_film_temporaries(r, dir);
    settle_film_density(r, steps);
    status = steps.render();
    if (status != EXIT_DONE || r.part.n != 0)
        return status;
    if (r.keyframes && (status = steps.compose()) != EXIT_DONE)
        return status;
    return make_film(r, dir);
}

// The steps of a film above the end stop.
int run_orx_film(MovieRequest &r, const char *dir, const Journey &j) {
    FilmSteps steps;
    steps.keys = film_key_count(j);
    steps.key_log_span = [&](long k) { return std::log(key_square(j, r, k).span); };
    steps.key_values = [&](long k, int size, std::vector<double> &values) {
        square_values(key_square(j, r, k), size, values);
    };
    steps.count = r.keyframes ? steps.keys : r.frames;
    steps.render = [&] {
        return r.keyframes ? render_images(r, dir, KEY_IMAGE, steps.keys, key_square, j)
                           : render_images(r, dir, FRAME_IMAGE, r.frames, film_frame_square, j);
    };
    steps.check = [&](FilmImageKind kind) {
        return kind == KEY_IMAGE ? check_images(r, dir, KEY_IMAGE, steps.keys, key_square, j)
                                 : check_images(r, dir, FRAME_IMAGE, r.frames, film_frame_square, j);
    };
    steps.compose = [&] { return compose_frames(r, dir, j); };
    return run_steps(r, dir, steps);
}

// The steps of a film past the end stop.
int run_deep_film(MovieRequest &r, const char *dir, const DeepPath &path) {
    FilmSteps steps;
    steps.keys = deep_key_count(path);
    steps.key_log_span = [&](long k) { return deep_image_square(r, path, KEY_IMAGE, k).log_span; };
    steps.key_values = [&](long k, int size, std::vector<double> &values) {
        film_square_values(deep_image_square(r, path, KEY_IMAGE, k), size, values);
    };
    steps.count = deep_image_count(r, path);
    steps.render = [&] { return render_deep_images(r, dir, path); };
    steps.check = [&](FilmImageKind kind) { return check_deep_images(r, dir, path, kind); };
    steps.compose = [&] { return compose_deep_frames(r, dir, path); };
    return run_steps(r, dir, steps);
}

// The chain as the .orx part of a path: its .orx links, the picture first.
void orx_part(const LongChain &chain, PictureChain &orx) {
    orx.count = 0;
    for (const LongLink &link : chain.links)
        if (!link.deep && orx.count < CHAIN_MAX) {
            ChainLink &c = orx.links[orx.count++];
            std::snprintf(c.name, NAME_SIZE, "%s", link.name.c_str());
            c.header = link.header;
        }
    orx.end = chain.end;
    std::snprintf(orx.end_name, NAME_SIZE, "%s", chain.end_name.c_str());
}

// The deep links of a chain from the one nearest the .orx pictures down,
// those below `below` only when it is in the chain.
void deep_part(const LongChain &chain, const char *below, std::vector<DeepSquare> &deep) {
    size_t end = chain.links.size();
    for (size_t k = 0; k < chain.links.size(); ++k)
        if (below != nullptr && chain.links[k].name == below)
            end = k;
    if (below != nullptr && end == chain.links.size())
        end = 1;
    for (size_t k = end; k-- > 0;)
        if (chain.links[k].deep)
            deep.push_back(chain.links[k].deep_parameters.square);
}

// The depth at --to RE IM SPAN when none is given.
long default_to_depth(const char *span, long last) {
    long double decades = -std::log10(std::strtold(span, nullptr));
    long double depth = decades > 0 ? 1000.0L * decades : 0;
    if (depth > static_cast<long double>(DEEP_DEPTH_MAX))
        depth = static_cast<long double>(DEEP_DEPTH_MAX);
    return depth > last ? static_cast<long>(depth) : last;
}

// What lies past the picture's chain: the --to target.
int deep_targets(const MovieRequest &r, const char *to_path, const char *name,
                 std::vector<DeepSquare> &deep) {
    if (r.to_words == 3) {
        DeepSquare s;
        s.re = r.to[0];
        s.im = r.to[1];
        s.span = r.to[2];
        long last = deep.empty() ? 0 : deep.back().depth;
        s.depth = static_cast<int32_t>(r.to_depth != 0 ? r.to_depth : default_to_depth(r.to[2], last));
        s.precision = 0;
        deep.push_back(s);
    } else if (r.to_words == 1) {
        static LongChain target;
        if (!read_long_chain(to_path, target) || !target.links[0].deep)
            return failure("not a deep picture: ", r.to[0]);
        deep_part(target, name, deep);
    }
    return EXIT_DONE;
}

// A deep picture made from numbers (no .orx picture above it): the film
// starts at the overview instead, which --to carries down to it.
int no_orx_in_chain(const LongChain &chain, const char *name) {
    const std::string top = printable(chain.links.back().name.c_str()), shown = printable(name);
    std::fprintf(stderr,
                 "orxtool: the chain of %s holds no .orx picture to start the film at (%s has no parent);\n"
                 "orxtool: a film from the overview down to it:\n"
                 "  orxtool new    (if there is no all.orx)\n"
                 "  orxtool movie all.orx DIR --frames N --size S --to %s\n",
                 shown.c_str(), top.c_str(), shown.c_str());
    return EXIT_FAILED;
}

int run_deep_movie(MovieRequest &r, const char *dir, const char *name, const char *to_path) {
    static LongChain chain;
    if (!read_long_chain(name, chain))
        return failure("not a readable picture file: ", name);
    if (int status = check_parents_hold(chain); status != EXIT_DONE)
        return status;
    static PictureChain orx;
    orx_part(chain, orx);
    if (orx.count == 0 && chain.end == CHAIN_TOO_LONG)
        return failure(("the chain reaches no .orx picture within the " + std::to_string(CHAIN_MAX) +
                        " pictures followed; it goes on at ").c_str(),
                       printable(chain.end_name.c_str()).c_str());
    if (orx.count == 0 && chain.end == CHAIN_COMPLETE)
        return no_orx_in_chain(chain, name);
    if (orx.count == 0)
        return failure("the chain reaches no .orx picture: ", printable(chain.end_name.c_str()).c_str());
    if (orx.end != CHAIN_COMPLETE)
        std::fprintf(stderr, "orxtool: the chain stops at %s: the movie starts at %s\n",
                     printable(orx.end_name).c_str(), printable(orx.links[orx.count - 1].name).c_str());
    DeepPath path;
    if (!make_journey(orx, path.orx))
        return failure("a picture of the chain has no area (span 0): ", name);
    std::vector<DeepSquare> deep;
    deep_part(chain, nullptr, deep);
    int status = deep_targets(r, to_path, name, deep);
    std::string why;
    if (status == EXIT_DONE && !make_deep_path(deep, path, why))
        return usage_error(movie_usage, why.c_str(), "");
    return status == EXIT_DONE ? run_deep_film(r, dir, path) : status;
}

int run_movie(int argc, char **argv) {
    MovieRequest r;
    int status = parse_movie(argc, argv, r);
    if (status != EXIT_DONE)
        return status;
    char dir[PATH_MAX], to_path[PATH_MAX] = "";
    size_t n = std::strlen(r.dir);
    while (n > 1 && r.dir[n - 1] == '/')
        r.dir[--n] = 0;
    if (ends_with_extension(r.dir) || !absolute_path(r.dir, dir))
        return usage_error(movie_usage, "not a folder for frames: ", r.dir);
    if (r.to_words == 1)
        find_picture(r.to[0]);
    if (r.to_words == 1 && !absolute_path(r.to[0], to_path))
        return failure("the path is too long: ", r.to[0]);
    if (r.to_words == 1 && check_readable_file(r.to[0]) != EXIT_DONE)
        return EXIT_FAILED;
    bool deep = r.to_words != 0 || ends_with_extension(r.picture, ".png") || is_deep_file_name(r.picture);
    const char *name = enter_folder_of(r.picture);
    if (name == nullptr || check_picture_or_png(name) != EXIT_DONE || !start_engine())
        return EXIT_FAILED;
    fill_palette(r.palette);
    if (deep)
        return run_deep_movie(r, dir, name, to_path);
    static PictureChain chain;
    read_chain(name, chain);
    if (chain.count == 0)
        return failure("not a readable picture file: ", name);
    static LongChain walked;
    if (read_long_chain(name, walked) && check_parents_hold(walked) != EXIT_DONE)
        return EXIT_FAILED;
    if (chain.end != CHAIN_COMPLETE)
        std::fprintf(stderr, "orxtool: the chain stops at %s: the movie starts at %s\n",
                     chain.end_name, chain.links[chain.count - 1].name);
    Journey journey;
    if (!make_journey(chain, journey))
        return failure("a picture of the chain has no area (span 0): ", name);
    return run_orx_film(r, dir, journey);
}

}  // namespace

const Command movie_command = {"movie", run_movie, movie_usage};
