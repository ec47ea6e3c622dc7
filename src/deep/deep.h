// Deep pictures: squares of the plane far below the end stop of 80-bit
// arithmetic, at any depth up to DEEP_DEPTH_MAX. This is the one call that
// renders them; everything that makes a deep image (orxtool deep, films,
// smooth colouring) goes through it.
//
// How: one reference orbit of the square's centre in MPFR at a precision
// chosen from the span and the grid (deep_precision), stored in 80-bit;
// every point iterated by perturbation against it in long double, with
// rebasing and with bilinear approximation skipping many iterations at once
// where the linear term is all that counts. In chaotic places the count of
// a point can hang on more bits of c than 80-bit deltas carry, so every
// perturbed orbit carries a bound of its rounding errors; the points whose
// bound grew too large are computed again against the same reference in
// passes of more bits, each with a bound of its own and handing on only
// what it leaves in doubt: pairs of doubles (about 106 bits) and of long
// doubles (about 128, deep/wide.h), then deltas in MPFR at 320 bits
// (deep/fine.h); the few still in doubt after that against references of
// their own neighbourhood, down to their own MPFR orbit (see
// DeepPicture::references). Where the spacing is
// coarse enough for 80-bit arithmetic the points are iterated directly, as
// the explorer iterates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/deep_limits.h"

// A square by its centre and side, as decimals of any length. The values
// used are those decimals rounded to nearest at `precision` bits (0: the
// precision deep_precision chooses for the grid).
struct DeepSquare {
    std::string re, im;  // the centre
    std::string span;    // the side, a positive decimal
    int32_t depth = 0;   // 1 ... DEEP_DEPTH_MAX
    long precision = 0;  // bits; 0: chosen
};

enum DeepMethod {
    DEEP_AUTO,          // direct where the spacing allows, else DEEP_BILINEAR
    DEEP_DIRECT,        // z -> z^2 + c in 80-bit, c = centre + offset
    DEEP_PERTURBATION,  // perturbation with rebasing, every iteration
    DEEP_BILINEAR,      // perturbation with rebasing and bilinear approximation
};

// The stages of a render, in the order they run (a reference orbit is
// computed again, at more bits, for the passes after the first).
enum DeepStage { DEEP_STAGE_REFERENCE, DEEP_STAGE_POINTS, DEEP_STAGE_NARROW, DEEP_STAGE_QUAD, DEEP_STAGE_FINE, DEEP_STAGE_REPAIR };

// How far the whole computation is (deep/render_progress.h): fraction of
// it done, 0 ... 1, never going back, and the seconds it is estimated to
// take still, both over every stage, those not begun included.
struct DeepProgress {
    DeepStage stage;  // the one running
    double fraction;
    double seconds_left;
};

struct DeepPicture;

struct DeepOptions {
    // Also the continuous escape value of every point (DeepPicture::smooth).
    bool smooth = false;
    DeepMethod method = DEEP_AUTO;
    // K: the grid is K times as fine on the same centre, size * K points a
    // side with spacing s / K, so that each pixel of the size x size picture
    // has its K x K samples (the picture's own point among them when K is odd).
    int samples = 1;
    // Whether the points whose error bound grew too large are computed again:
    // in pairs of doubles, pairs of long doubles and 320-bit deltas against
    // the centre's reference, then against references of their own
    // neighbourhood and their own orbits at more bits until two precisions
    // agree (DeepPicture::references, DeepPicture::doubtful).
    bool repair = true;
    // The callbacks below are all called on the calling thread, between the
    // runs of work handed to the engine's threads, with this context.
    void *context = nullptr;
    // Polled now and then: true stops the work, and deep_render returns
    // false with DeepPicture::cancelled set; nothing of the picture is then
    // to be used.
    bool (*cancel)(void *context) = nullptr;
    // Rows first ... end - 1 of the grid (size * samples rows) hold their
    // counts: as the first pass finishes them, top to bottom, and again for
    // the rows in which a later pass changed a count, a doubt or a smooth
    // value, so that a window can draw them as they come.
    void (*rows_done)(void *context, int first, int end) = nullptr;
    // Called now and then with the progress of the whole computation.
    void (*progress)(void *context, const DeepProgress &progress) = nullptr;
    // 0: the whole grid at once. Else the grid is computed in bands of
    // this many rows, each band's every pass done before the next begins,
    // and band_done is called with the picture holding that band alone
    // (DeepPicture::first_row, rows), so that a large grid of samples is
    // never held whole.
    int band_rows = 0;
    void (*band_done)(void *context, const DeepPicture &band) = nullptr;
    // Called once the centre's reference orbit is known, before the
    // points, with the bytes the render will hold (deep_memory at the
    // orbit's length): false stops the render as cancel does, deep_render
    // then returning false with error "not enough memory".
    bool (*fits)(void *context, long bytes) = nullptr;
};

// The grid of a square at `size` points a side: s = span / (size - 1) and
// point (i, j) is c = centre + ((i - (size-1)/2) s, ((size-1)/2 - j) s), row
// 0 at the top (the grid `png --size` uses).
struct DeepPicture {
    int size = 0;  // points a side: the grid's size times the samples
    // The rows held, from first_row: all of them (size) unless the grid
    // is computed in bands (DeepOptions::band_rows).
    int first_row = 0, rows = 0;
    int32_t depth = 0;
    // rows * size counts, row by row from the top: the steps from z = 0
    // until |z|^2 >= 4, tested before each step, or depth + 1.
    std::vector<int32_t> counts;
    // With DeepOptions::smooth, for every point that escaped: the orbit is
    // followed on past |z|^2 >= 4 to |z|^2 >= smooth_bailout, and the value is
    // n + 1 - log2(ln |z|) with n the steps taken up to there (escape_value,
    // engine/smooth.h). 0 for the points that did not escape. The count stays
    // the count.
    std::vector<double> smooth;
    // What the computation took.
    long precision = 0;         // bits of the reference orbit (0: direct)
    // Reference orbits: the centre's; again at more bits with its low parts
    // for the pair passes and once more for the 320-bit pass when points were
    // in doubt; one for each tile of points still in doubt after those, and
    // a point's own orbits where it comes to that.
    int references = 0;
    // Per point: unsettled, its count not proven to be that of its exact
    // decimal c (no error bound small enough, no two precisions agreeing).
    std::vector<uint8_t> doubtful;
    long doubtful_points = 0;  // how many are left so
    long reference_length = 0;  // iterations of the reference orbit
    DeepMethod method = DEEP_AUTO;  // the method used
    // Each from the start: to the reference's end, the first pass's, the
    // pair passes', the fine pass's and the whole render's.
    double reference_seconds = 0, first_pass_seconds = 0, pair_seconds = 0, fine_seconds = 0, total_seconds = 0;
    // DeepOptions::cancel stopped the work.
    bool cancelled = false;
    // Points the pair passes took, the fine pass and the rounds after it.
    long pair_points = 0, fine_points = 0, round_points = 0;
};

// Spacings at and above this are iterated directly by DEEP_AUTO: 80-bit
// arithmetic still tells neighbouring points apart there by hundreds of
// units in the last place.
inline constexpr long double DEEP_DIRECT_SPACING = 1e-17L;

// Renders the square's grid of size x size points (size >= 2; times
// options.samples), on the engine's worker threads as they are set
// (set_worker_threads is the caller's). False, with a sentence in error,
// when the square cannot be rendered (a decimal that is none, a span out of
// range) or when options.cancel stopped it (error "cancelled").
bool deep_render(const DeepSquare &square, int size, const DeepOptions &options,
                 DeepPicture &picture, std::string &error);

// Bytes a deep_render of `size` points a side with these options holds at
// its largest, at most, with a reference orbit of `length` iterations
// (depth + 1 at the longest): its sample points, its reference orbits and
// what is built on them, on worker_threads() threads; `scaled`: below the
// range of long double (deep/scaled_point.h), where the pair passes of
// doubles do not run.
long deep_memory(int size, long length, const DeepOptions &options, bool scaled = false);

// Fixes the square's precision (deep_precision when it is 0) and writes its
// numbers as the decimals of their values at that precision, the form a
// deep PNG keeps them in: read back at that precision they give the same
// bits. False, with a sentence in error, for a square that is none.
bool deep_settle(DeepSquare &square, int size, std::string &error);

// The precision the reference orbit of a square is computed at: the bits
// from the centre's magnitude down to the grid's spacing, plus 96 bits of
// margin, at least 128.
long deep_precision(const DeepSquare &square, int size);
