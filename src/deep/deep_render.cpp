// A deep render from the square to the counts: the square's numbers read
// at the working precision and checked, the precision rule, the reference
// orbit of the centre (iterated on the calling thread), then the first pass
// (deep/first_pass.h) and the passes after it (deep/repair_passes.h) on
// the engine's worker threads.
#include "deep/deep.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>

#include "deep/bilinear.h"
#include "deep/decimal.h"
#include "deep/exact_grid.h"
#include "deep/first_pass.h"
#include "deep/point.h"
#include "deep/reference.h"
#include "deep/render_run.h"
#include "deep/repair_passes.h"
#include "deep/scaled_point.h"
#include "store/deep_limits.h"

namespace {

// Bits of the working precision below the spacing: the 80-bit delta's 64
// and 32 of room (docs/deep_numerics.md, "The precision rule (+96)").
constexpr long PRECISION_MARGIN = 96;

// The bounds are checked on the decimals before any number is made of them.
bool read_numbers(const DeepSquare &square, SquareNumbers &n, std::string &error) {
    if (const char *problem = deep_square_problem(square.re.c_str(), square.im.c_str(), square.span.c_str())) {
        error = problem;
        return false;
    }
    // The span must also come out above zero: the spacing is made from it by division, and
    // deep_precision takes its binary exponent, which MPFR defines only for a nonzero number.
    if (!decimal_to_mpfr(square.re.c_str(), n.re) || !decimal_to_mpfr(square.im.c_str(), n.im) ||
        !decimal_to_mpfr(square.span.c_str(), n.span) || mpfr_sgn(static_cast<mpfr_srcptr>(n.span)) <= 0) {
        error = "the square's decimals are out of the range of MPFR numbers";
        return false;
    }
    return true;
}

// The grid's spacing in 80-bit, or below SCALED_SPACING as a significand
// in units of 2^exponent (deep/scaled_point.h); too_small below the finest
// spacing taken.
struct Spacing {
    long double value;
    long exponent = 0;
    bool scaled = false, too_small = false;
};

// Divides the span by the intervals between pixels, then by the samples in each: a span of 4 with
// 1001 points and 2 samples gives 4 / 1000 / 2 = 0.002. The size passed in must therefore be the
// pixels a side, not yet multiplied by the samples.
Spacing spacing_of(const SquareNumbers &n, int size, int samples) {
    Mpfr s(64), smallest(64);
    mpfr_div_ui(s, n.span, static_cast<unsigned long>(size - 1), MPFR_RNDN);
    mpfr_div_ui(s, s, static_cast<unsigned long>(samples), MPFR_RNDN);
    Spacing spacing{mpfr_get_ld(s, MPFR_RNDN)};
    if (mpfr_cmp_ld(s, SCALED_SPACING) < 0) {
        spacing.scaled = true;
        // The significand comes back in [1/2, 1), so from here on value means nothing without
        // exponent, and code that compares it with an ordinary spacing has to look at scaled
        // first.
        spacing.value = mpfr_get_ld_2exp(&spacing.exponent, s, MPFR_RNDN);
    }
    // A limit that cannot be read counts as too small as well, so that the render is refused
    // rather than run without the check.
    spacing.too_small = !decimal_to_mpfr(DEEP_SPACING_SMALLEST, smallest) || mpfr_cmp(s, smallest) < 0;
    return spacing;
}

// The picture holds rows first ... first + rows - 1 of the grid, not yet
// computed.
void hold_rows(DeepPicture &picture, int first, int rows, bool smooth) {
    picture.first_row = first;
    picture.rows = rows;
    // Both factors are widened before the product: a grid of 100000 a side has 10^10 points, more
    // than an int holds.
    size_t points = static_cast<size_t>(rows) * static_cast<size_t>(picture.size);
    picture.counts.assign(points, 0);
    picture.doubtful.assign(points, 0);
    if (smooth)
        picture.smooth.assign(points, 0.0);
}

// Returns false so that a caller can return its result directly; the cancelled flag is what tells
// a stop from a failure.
bool stopped(DeepPicture &picture, std::string &error) {
    error = "cancelled";
    picture.cancelled = true;
    return false;
}

}  // namespace

// Returns 0 when the size is below 2 or the decimals are refused. 64 bits are enough here, since
// only the binary exponents of the numbers are used.
long deep_precision(const DeepSquare &square, int size) {
    SquareNumbers n(64);
    std::string error;
    long bits = 0;
    if (size >= 2 && read_numbers(square, n, error)) {
        mpfr_div_ui(n.span, n.span, static_cast<unsigned long>(size - 1), MPFR_RNDN);
        long top = 1;
        // Zero has no exponent to ask for, hence the test before mpfr_get_exp. Starting top at 1
        // means that a centre close to 0 does not lower the precision.
        for (mpfr_srcptr v : {static_cast<mpfr_srcptr>(n.re), static_cast<mpfr_srcptr>(n.im)})
            if (!mpfr_zero_p(v) && mpfr_get_exp(v) > top)
                top = mpfr_get_exp(v);
        // For a centre with parts below 2 and a span of 1e-30 over 1001 points, the spacing 1e-33
        // has exponent -109, which gives 1 + 109 + 96 = 206 bits.
        bits = top - mpfr_get_exp(n.span) + PRECISION_MARGIN;
        if (bits < 128)
            bits = 128;
    }
    return bits;
}

// Rounds the square to its precision and writes the rounded numbers back as decimals, so the text
// describes the numbers a render works with. A precision already set is kept; the decimals are
// replaced only when all three could be read.
bool deep_settle(DeepSquare &square, int size, std::string &error) {
    if (square.precision <= 0)
        square.precision = deep_precision(square, size);
    SquareNumbers n(square.precision > 0 ? square.precision : 64);
    bool ok = read_numbers(square, n, error);
    if (ok) {
        square.re = mpfr_to_decimal(n.re);
        square.im = mpfr_to_decimal(n.im);
        square.span = mpfr_to_decimal(n.span);
    }
    return ok;
}

bool deep_render(const DeepSquare &square, int size, const DeepOptions &options,
                 DeepPicture &picture, std::string &error) {
    if (size < 2 || options.samples < 1) {
        error = "the grid needs at least 2 points a side and 1 sample";
        return false;
    }
    if (square.depth < 1 || square.depth > DEEP_DEPTH_MAX) {
        error = "the depth must be 1 ... 10000000";
        return false;
    }
    long precision = square.precision > 0 ? square.precision : deep_precision(square, size);
    SquareNumbers n(precision > 0 ? precision : 64);
    if (!read_numbers(square, n, error))
        return false;
    ExactGrid grid;
    if (!grid.set(square, size, options.samples)) {
        error = "the square's decimals have exponents beyond 1e-250000 ... 1e250000";
        return false;
    }
    Spacing grid_spacing = spacing_of(n, size, options.samples);
    long double spacing = grid_spacing.value;
    // From here on size counts samples a side. ExactGrid::set and spacing_of apply the samples
    // themselves, so both have to run before this line.
    size *= options.samples;
    if (grid_spacing.too_small) {
        error = std::string("the span is too small: the points would be less than ") + DEEP_SPACING_SMALLEST +
                " apart";
        return false;
    }
    DeepMethod method = options.method;
    // The scaled test comes first because a scaled value is a significand near 1, which would
    // otherwise pass for a very wide spacing.
    if (method == DEEP_AUTO)
        method = !grid_spacing.scaled && spacing >= DEEP_DIRECT_SPACING ? DEEP_DIRECT : DEEP_BILINEAR;
    // Scaled deltas are no c of their own: below the range every point is
    // perturbed.
    if (grid_spacing.scaled && method == DEEP_DIRECT)
        method = DEEP_PERTURBATION;
    // Requests refused above leave the caller's picture as it was; past this point its former
    // contents are gone.
    picture = DeepPicture{};
    picture.size = size;
    picture.depth = square.depth;
    picture.method = method;
    RenderRun run{&options, &picture, {}, std::chrono::steady_clock::now()};
    // The exponent is 0 when the spacing is not scaled, so it can be passed on below in either
    // case.
    ScaledWork scaled{grid_spacing.exponent};
    if (grid_spacing.scaled)
        run.scaled = &scaled;
    progress_start(run.progress, options);

    ReferenceOrbit orbit{};
    BilinearTable table;
    PointWork work{&orbit, nullptr, mpfr_get_ld(n.re, MPFR_RNDN), mpfr_get_ld(n.im, MPFR_RNDN),
                   0.0L, 0.0L, square.depth, options.smooth};
    work.double_bound = !grid_spacing.scaled && double_bound_for(spacing);
    work.c_error = c_error_for(precision, precision, std::fabs(work.centre_re) + std::fabs(work.centre_im),
                               scaled.exponent);
    work.scaled = run.scaled;
    if (method != DEEP_DIRECT) {
        // The tick is called on during the orbit's iteration, and a false result is reported as a
        // cancellation.
        ReferenceTick tick{reference_tick, &run};
        if (!compute_reference(n.re, n.im, square.depth, orbit, &tick))
            return stopped(picture, error);
        picture.references = 1;
        picture.precision = precision;
        picture.reference_length = orbit.length;
        if (method == DEEP_BILINEAR) {
            long double reach = std::fabs(work.offset_re) + std::fabs(work.offset_im);
            // The farthest points are the corners, half a diagonal from the centre: 0.70711 of the
            // side, taken as 0.7072 so that the radius is never short of them.
            build_bilinear(orbit, reach + spacing * static_cast<long double>(size - 1) * 0.7072L, table,
                           scaled.exponent);
            work.bilinear = &table;
        }
        picture.reference_seconds = seconds_since(run.start);
        // Asked only now because the memory depends on the orbit's length, known once the
        // reference has run. The division gives back the pixels a side.
        if (options.fits != nullptr && !options.fits(options.context, deep_memory(size / options.samples, orbit.length, options, grid_spacing.scaled))) {
            error = "not enough memory";
            return false;
        }
    }
    // Declared outside the loop so that what one band's repair passes put in it is there for the
    // next band.
    RepairCache cache;
    int band = options.band_rows > 0 && options.band_rows < size ? options.band_rows : size;
    for (int first = 0; first < size; first += band) {
        // The second argument is the number of bands still to come: 10 rows in bands of 4 give 2,
        // 1 and 0, the last band holding 2 rows.
        progress_band(run.progress, (size - first - 1) / band);
        hold_rows(picture, first, std::min(band, size - first), options.smooth);
        if (!first_pass(work, method, spacing, run))
            return stopped(picture, error);
        picture.first_pass_seconds = seconds_since(run.start);
        if (method != DEEP_DIRECT && options.repair && !repair_passes(n, grid, spacing, run, cache))
            return stopped(picture, error);
        // Added up after the repair passes and before the next hold_rows clears the marks, so the
        // total runs over all bands.
        for (uint8_t d : picture.doubtful)
            picture.doubtful_points += d;
        // The receiver has to take the rows during this call, as the next band overwrites them. A
        // grid held whole is not announced here; it is simply left in picture.
        if (band < size && options.band_done != nullptr)
            options.band_done(options.context, picture);
    }
    picture.total_seconds = seconds_since(run.start);
    progress_finish(run.progress);
    return true;
}
