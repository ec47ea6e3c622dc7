// orxtool png of a deep picture file: its stored counts coloured as it was
// made to look (or as the options say), or its square rendered afresh at
// another size; the PNG carries the deep picture's parameters, and the
// counts go to a text file as deep --counts writes them.
#include "png_deep.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "colouring.h"
#include "deep_orxd.h"
#include "deep_output.h"
#include "engine_run.h"
#include "exits.h"
#include "file_checks.h"
#include "long_chain.h"
#include "palette_option.h"
#include "render.h"
#include "store/deep_file.h"
#include "store/extended_text.h"

namespace {

struct DeepPngRequest {
    char *picture = nullptr, *out = nullptr, *counts = nullptr;
    PaletteChoice palette;
    bool palette_given = false;
    ColouringChoice colouring;
    long size = 0;
    int16_t samples = 1;
};

int take_value(const char *usage, char **argv, int &i, DeepPngRequest &r) {
    const char *option = argv[i], *value = argv[++i];
    if (std::strcmp(option, "--palette") == 0) {
        r.palette_given = true;
        return parse_palette(value, r.palette) ? EXIT_DONE : EXIT_USAGE;
    }
    if (std::strcmp(option, "--size") == 0)
        return long_from_decimal(value, 2, RENDER_SIZE_MAX, r.size)
                   ? EXIT_DONE
                   : usage_error(usage, "the size of a deep picture must be 2 ... 10000: ", value);
    if (std::strcmp(option, "--aa") == 0)
        return parse_number(value, 1, SAMPLES_MAX, r.samples) ? EXIT_DONE
                                                              : usage_error(usage, "--aa must be 1 ... 8: ", value);
    r.counts = argv[i];
    return EXIT_DONE;
}

int parse(const char *usage, int argc, char **argv, DeepPngRequest &r) {
    default_palette(r.palette);
    for (int i = 0; i < argc; ++i) {
        OptionTaken taken = take_colouring_option(argc, argv, i, r.colouring, usage);
        if (taken == OPTION_BAD)
            return EXIT_USAGE;
        if (taken == OPTION_TAKEN)
            continue;
        const char *a = argv[i];
        bool valued = std::strcmp(a, "--palette") == 0 || std::strcmp(a, "--size") == 0 ||
                      std::strcmp(a, "--aa") == 0 || std::strcmp(a, "--counts") == 0;
        if (valued && i + 1 == argc)
            return usage_error(usage, a, " needs a value");
        int status = valued ? take_value(usage, argv, i, r) : EXIT_DONE;
        if (status != EXIT_DONE)
            return status;
        if (valued)
            continue;
        if (a[0] == '-' && a[1] == '-')
            return usage_error(usage, "an option png takes for .orx pictures only, or none: ", a);
        char *&slot = r.picture == nullptr ? r.picture : r.out;
        if (r.out != nullptr)
            return usage_error(usage, "too many arguments: ", a);
        slot = argv[i];
    }
    return finish_colouring(r.colouring, usage);
}

// The outputs are checked before any work: no picture of either kind, and
// not the same file twice.
int check_outputs(const char *name, const char *out, const char *counts) {
    for (const char *path : {out, counts})
        if (path != nullptr && (ends_with_extension(path) || is_deep_file_name(path)))
            return refusal("the output would replace a picture file: ", path);
    int status = out != nullptr ? check_png_output(name, out) : EXIT_DONE;
    if (status == EXIT_DONE && counts != nullptr)
        status = check_png_output(name, counts);
    if (status == EXIT_DONE && out != nullptr && counts != nullptr && std::strcmp(out, counts) == 0)
        status = refusal("the counts and the PNG would be the same file: ", out);
    return status;
}

// The grid to colour (r.colouring the one chosen): the stored one, or a
// fresh render where the size, the samples or smooth values the file lacks
// call for one.
bool picture_grid(const DeepPngRequest &r, const DeepFile &file, DeepParameters &p, const char *label,
                  DeepPicture &grid) {
    if (r.size == 0 && r.samples == 1 && (!r.colouring.smooth || !file.smooth_values.empty())) {
        grid_of_deep_file(file, grid);
        return true;
    }
    if (r.size != 0)
        p.size = static_cast<int>(r.size);
    return render_deep(p, r.samples, true, label, grid);
}

bool write_png(const char *path, const DeepParameters &p, const std::vector<uint8_t> &rgb) {
    if (path != nullptr)
        return write_deep_png(path, p, rgb);
    const PngTextEntry *text = nullptr;
    int count = deep_text(p, &text);
    return write_png_rgb_fd(STDOUT_FILENO, p.size, p.size, rgb.data(), text, count);
}

const char *base_name(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

}  // namespace

int png_of_deep_file(const char *usage, int argc, char **argv) {
    DeepPngRequest r;
    int status = parse(usage, argc, argv, r);
    if (status != EXIT_DONE)
        return status;
    bool to_stdout = is_standard_output(r.out);
    char out[PATH_MAX], counts[PATH_MAX];
    if ((r.out != nullptr && !to_stdout && !absolute_path(r.out, out)) ||
        (r.counts != nullptr && !absolute_path(r.counts, counts)))
        return failure("the output path is too long", "");
    const char *name = enter_folder_of(r.picture);
    if (name == nullptr || check_readable_file(name) != EXIT_DONE)
        return EXIT_FAILED;
    if (r.out == nullptr &&
        std::snprintf(out, PATH_MAX, "%.*s.png", static_cast<int>(std::strlen(name) - 5), name) >= PATH_MAX)
        return failure("the output path is too long", "");
    static DeepFile file;
    std::string error;
    if (!deep_file_read(name, file, error))
        return failure(error.c_str(), "");
    const char *counts_path = r.counts != nullptr ? counts : nullptr;
    if ((status = check_outputs(name, to_stdout ? nullptr : out, counts_path)) != EXIT_DONE)
        return status;
    if (!start_engine())
        return EXIT_FAILED;
    if (!r.palette_given) {
        r.palette.number = file.palette;
        std::snprintf(r.palette.label, sizeof r.palette.label, "%d", file.palette);
    }
    fill_palette(r.palette);
    ColouringChoice colouring = r.colouring.smooth ? r.colouring : colouring_of_deep_file(file);
    DeepParameters p;
    parameters_of_deep_file(file, name, p);
    p.name = to_stdout ? name : base_name(out);
    p.palette = r.palette.label;
    p.colouring = colouring.smooth ? colouring.text : "counts";
    p.chain = p.name + (p.parent.empty() ? "" : " < " + long_chain_text(p.parent.c_str()));
    p.samples = r.samples;
    static DeepPicture grid;
    r.colouring = colouring;
    if (!picture_grid(r, file, p, p.name.c_str(), grid))
        return EXIT_FAILED;
    settle_picture_density(colouring, grid, p);
    std::vector<uint8_t> rgb;
    colour_counts(grid, r.samples, r.palette.map, smooth_colouring(colouring), rgb);
    if (!write_png(to_stdout ? nullptr : out, p, rgb))
        return cannot_write(to_stdout ? "the PNG" : out);
    if (counts_path != nullptr) {
        std::vector<int32_t> values;
        if (r.samples % 2 == 0 && !render_deep(p, 1, false, p.name.c_str(), grid))
            return EXIT_FAILED;
        pixel_counts(grid, r.samples % 2 == 0 ? 1 : r.samples, values);
        if (!write_counts(counts_path, p.size, values))
            return cannot_write(counts_path);
    }
    if (!to_stdout)
        std::printf("%s\n", out);
    return EXIT_DONE;
}
