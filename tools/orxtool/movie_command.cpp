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
    "                     [--palette N|MAP] [--smooth [--density D] [--offset O]]\n"
    "                     [--fps F] [--resume] [--no-video] [--force] [--keyframes]\n"
    "                     [--part K/N | --assemble]\n"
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
    "               --offset O, as for orxtool png\n"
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
    "safely, kept by --resume and made into the film the same way. Such films\n"
    "are made in one process, frame by frame (no --keyframes, --part or\n"
    "--assemble). A deep picture file (.orxd, of orxtool deep or the explorer)\n"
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
    if (std::strcmp(option, "--frames") == 0) {
        char *end = nullptr;
        r.frames = std::strtol(value, &end, 10);
        return end != value && *end == 0 && r.frames >= 2 && r.frames <= FRAMES_MAX;
    }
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
    bool deep = r.to_words != 0 || ends_with_extension(r.picture, ".png") || is_deep_file_name(r.picture);
    if (deep && (r.keyframes || r.part.n != 0 || r.assemble))
        return usage_error(movie_usage, "a film past the end stop is made frame by frame in one process: ",
                           "no --keyframes, --part or --assemble");
    if (r.to_depth != 0 && r.to_words != 3)
        return usage_error(movie_usage, "--depth goes with --to RE IM SPAN", "");
    if (r.to_words == 3 && (!is_decimal(r.to[0]) || !is_decimal(r.to[1]) || decimal_sign(r.to[2]) <= 0))
        return usage_error(movie_usage, "--to takes a deep PNG or RE IM SPAN, decimals with SPAN above 0", "");
    if (r.colouring.automatic)  // one density for a whole film is not settled yet
        return usage_error(movie_usage, "--density auto is for png and deep; a film takes --density D", "");
    return finish_colouring(r.colouring, movie_usage);
}

// ---- the command ---------------------------------------------------------------

// The kind of image this run computes.
FilmImageKind computed_kind(const MovieRequest &r) { return r.keyframes ? KEY_IMAGE : FRAME_IMAGE; }

long computed_count(const MovieRequest &r, const Journey &j) {
    return r.keyframes ? film_key_count(j) : r.frames;
}

Square (*computed_square(const MovieRequest &r))(const Journey &, const MovieRequest &, long) {
    return r.keyframes ? key_square : film_frame_square;
}

// DIR made when missing; images a run without --resume would replace are
// refused (a part: its own; a whole run: the first frame or key frame).
bool prepare_folder(const MovieRequest &r, const char *dir, const Journey &j) {
    if (!make_folder(dir))
        return false;
    if (r.part.n != 0 && !lock_part(dir, r.part))
        return false;
    if (r.resume)
        return true;
    bool held = holds_images(r, dir, computed_kind(r), computed_count(r, j)) ||
                (r.keyframes && r.part.n == 0 && holds_images(r, dir, FRAME_IMAGE, r.frames));
    if (!held)
        return true;
    std::fprintf(stderr, "orxtool: %s already holds %s: --resume goes on with them\n", dir,
                 r.part.n != 0 ? "images of this part" : "frames");
    return false;
}

// The frames from the key frames, or a check that every frame is there.
int frames_for_film(MovieRequest &r, const char *dir, const Journey &j) {
    if (!r.keyframes)
        return check_images(r, dir, FRAME_IMAGE, r.frames, film_frame_square, j);
    int status = check_images(r, dir, KEY_IMAGE, film_key_count(j), key_square, j);
    r.resume = true;  // frames an earlier assembly composed are kept
    return status == EXIT_DONE ? compose_frames(r, dir, j) : status;
}

int run_steps(MovieRequest &r, const char *dir, const Journey &j) {
    int status = EXIT_DONE;
    if (r.part.n == 0 && (status = check_film_output(r, dir)) != EXIT_DONE)
        return status;
    if (r.assemble) {
        if ((status = frames_for_film(r, dir, j)) == EXIT_DONE && (status = make_film(r, dir)) == EXIT_DONE)
            remove_part_locks(dir);
        return status;
    }
    if (!prepare_folder(r, dir, j))
        return EXIT_FAILED;
    status = render_images(r, dir, computed_kind(r), computed_count(r, j), computed_square(r), j);
    if (status != EXIT_DONE || r.part.n != 0)
        return status;
    if (r.keyframes && (status = compose_frames(r, dir, j)) != EXIT_DONE)
        return status;
    return make_film(r, dir);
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

int run_deep_movie(MovieRequest &r, const char *dir, const char *name, const char *to_path) {
    static LongChain chain;
    if (!read_long_chain(name, chain))
        return failure("not a readable picture file: ", name);
    if (int status = check_parents_hold(chain); status != EXIT_DONE)
        return status;
    static PictureChain orx;
    orx_part(chain, orx);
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
    if (status == EXIT_DONE)
        status = check_film_output(r, dir);
    if (status == EXIT_DONE && !prepare_folder(r, dir, path.orx))
        status = EXIT_FAILED;
    if (status == EXIT_DONE)
        status = render_deep_film(r, dir, path);
    return status == EXIT_DONE ? make_film(r, dir) : status;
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
    return run_steps(r, dir, journey);
}

}  // namespace

const Command movie_command = {"movie", run_movie, movie_usage};
