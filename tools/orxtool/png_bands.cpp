// The bands of png_bands.h. Each band is a PNG of its own with the
// picture's parameters and a line saying which band of which render it is
// (render_settings.h plus its rows), so that a resumed part and the
// assembly take only bands of this very render.
#include "png_bands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exits.h"
#include "file_checks.h"
#include "part_lock.h"
#include "picture_png.h"
#include "png_pixels.h"
#include "progress.h"
#include "render.h"
#include "render_settings.h"

namespace {

const char band_keyword[] = "ORX band";
enum { MISSING_SHOWN = 20 };

std::string band_folder(const BandJob &job) { return std::string(job.out) + ".bands"; }

std::string band_path(const BandJob &job, long band) {
    char name[32];
    std::snprintf(name, sizeof name, "/band%05ld.png", band + 1);
    return band_folder(job) + name;
}

// Whether a file name of the folder is one of the job's bands (band index
// + 1 as band_path writes it).
bool is_band_name(const BandJob &job, const std::string &name, long &band) {
    long number = 0;
    if (std::sscanf(name.c_str(), "band%ld.png", &number) != 1 || number < 1 || number > band_count(job.size))
        return false;
    band = number - 1;
    return band_path(job, band) == band_folder(job) + "/" + name;
}

// The temporary files of bands that killed writes left: a part's own, or
// (after the assembly) every band's while no part runs (part_lock.h).
void remove_band_temporaries(const BandJob &job, const Part *own) {
    remove_stale_temporaries(band_folder(job).c_str(), own != nullptr, [&](const std::string &name) {
        long band = 0;
        return is_band_name(job, name, band) && (own == nullptr || item_in_part(band, *own));
    });
}

RenderSquare job_square(const BandJob &job) {
    return RenderSquare{job.header.left, job.header.top, job.header.span, job.header.depth};
}

std::string band_settings(const BandJob &job, long band) {
    long first = 0, rows = 0;
    band_rows(band, job.size, first, rows);
    return "band " + std::to_string(band + 1) + " of " + std::to_string(band_count(job.size)) +
           ", rows " + std::to_string(first) + " ... " + std::to_string(first + rows - 1) + ", " +
           render_settings(job_square(job), job.size, job.size, job.samples, *job.palette,
                           colouring_text(*job.colouring));
}

bool band_done(const BandJob &job, long band) {
    std::string path = band_path(job, band);
    return png_chunk(path.c_str(), band_keyword) == band_settings(job, band);
}

bool write_band(const BandJob &job, long band, std::vector<uint8_t> &rgb) {
    long first = 0, rows = 0;
    band_rows(band, job.size, first, rows);
    render_band(job_square(job), job.size, static_cast<int>(first), static_cast<int>(rows),
                job.samples, job.palette->map, smooth_colouring(*job.colouring), rgb, nullptr);
    std::string path = band_path(job, band), settings = band_settings(job, band);
    PngTextEntry extra{band_keyword, settings.c_str()};
    return write_picture_png(path.c_str(), job.picture, job.header, job.size,
                             static_cast<int>(rows), rgb, job.palette->label,
                             colouring_text(*job.colouring), &extra);
}

// Without resume, a band of this part already there is refused before any
// work is done.
int check_fresh(const BandJob &job, const Part &part) {
    for (long b = 0; b < band_count(job.size); ++b) {
        struct stat st;
        if (item_in_part(b, part) && lstat(band_path(job, b).c_str(), &st) == 0)
            return failure(band_folder(job).c_str(),
                           " already holds bands of this part: --resume goes on with them");
    }
    return EXIT_DONE;
}

// The bands and the parts' locks; anything else in the folder (a file of
// the user's, the lock of a part still running) keeps it.
void remove_bands(const BandJob &job) {
    std::string folder = band_folder(job);
    for (long b = 0; b < band_count(job.size); ++b)
        unlink(band_path(job, b).c_str());
    remove_band_temporaries(job, nullptr);
    remove_part_locks(folder.c_str());
    rmdir(folder.c_str());
}

// Every band there for this render, else the missing ones named: checked
// before the whole picture's memory is asked for.
int check_bands(const BandJob &job) {
    long bands = band_count(job.size), missing = 0;
    std::string list;
    for (long b = 0; b < bands; ++b) {
        if (band_done(job, b))
            continue;
        if (++missing <= MISSING_SHOWN)
            list += (missing > 1 ? ", " : "") + std::to_string(b + 1);
    }
    if (missing == 0)
        return EXIT_DONE;
    std::fprintf(stderr, "orxtool: %s: %ld of %ld bands missing in %s: %s%s\n", job.out, missing,
                 bands, band_folder(job).c_str(), list.c_str(), missing > MISSING_SHOWN ? ", ..." : "");
    return EXIT_FAILED;
}

}  // namespace

int render_part(const BandJob &job, const Part &part, bool resume) {
    std::string folder = band_folder(job);
    if (!make_folder(folder.c_str()) || !lock_part(folder.c_str(), part))
        return EXIT_FAILED;
    if (resume)
        remove_band_temporaries(job, &part);
    int status = resume ? EXIT_DONE : check_fresh(job, part);
    long mine = 0, kept = 0, bands = band_count(job.size);
    for (long b = 0; b < bands; ++b)
        mine += item_in_part(b, part) ? 1 : 0;
    std::vector<uint8_t> rgb;
    progress_begin(folder.c_str(), "bands");
    for (long b = 0, done = 0; b < bands && status == EXIT_DONE; ++b) {
        if (!item_in_part(b, part))
            continue;
        std::string path = band_path(job, b);
        if (resume && band_done(job, b)) {
            ++kept;
        } else if ((status = check_png_output(job.picture, path.c_str())) == EXIT_DONE &&
                   !write_band(job, b, rgb)) {
            status = cannot_write(path.c_str());
        }
        progress_show(++done, mine);
    }
    progress_end();
    if (status == EXIT_DONE)
        std::printf("%s: part %ld/%ld, %ld of %ld bands (%ld kept from before)\n", folder.c_str(),
                    part.k, part.n, mine, bands, kept);
    return status;
}

int assemble_bands(const BandJob &job) {
    int status = check_bands(job);
    if (status == EXIT_DONE)
        status = check_png_output(job.picture, job.out);
    if (status != EXIT_DONE)
        return status;
    std::vector<uint8_t> rgb(3UL * job.size * job.size), band;
    for (long b = 0; b < band_count(job.size); ++b) {
        long first = 0, rows = 0;
        band_rows(b, job.size, first, rows);
        std::string path = band_path(job, b);
        if (!band_done(job, b) || !load_png_rgb(path.c_str(), job.size, static_cast<int>(rows), band))
            return failure("cannot read the band ", path.c_str());
        std::copy(band.begin(), band.end(), rgb.begin() + 3L * job.size * first);
    }
    if (!write_picture_png(job.out, job.picture, job.header, job.size, job.size, rgb,
                           job.palette->label, colouring_text(*job.colouring)))
        return cannot_write(job.out);
    remove_bands(job);
    std::printf("%s\n", job.out);
    return EXIT_DONE;
}
