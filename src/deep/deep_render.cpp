// The square's numbers are read at the chosen precision, the reference
// orbit (the square's centre) is iterated on the calling thread, and the
// rows of points, then the points computed again, are parts of the
// engine's run_parts on its worker threads (which falls back to fewer, down
// to the calling thread alone, when the system refuses threads); progress is
// reported between runs of parts.
// A point's offset from the centre is k (s / 2) with k = 2 i - (size - 1), one
// rounding in 80-bit; s / 2 is exact.
#include "deep/deep.h"

#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

#include "deep/bilinear.h"
#include "deep/decimal.h"
#include "deep/fine.h"
#include "deep/narrow_lanes.h"
#include "deep/point.h"
#include "deep/reference.h"
#include "engine/workers.h"
#include "state/end_stop.h"

namespace {

// Below this spacing the deltas would leave the normal range of 80-bit.
constexpr long double SPACING_MIN = 1e-4800L;

struct Numbers {
    mpfr_t re, im, span;
};

void numbers_init(Numbers &n, long precision) {
    mpfr_inits2(precision, n.re, n.im, n.span, static_cast<mpfr_ptr>(nullptr));
}

void numbers_clear(Numbers &n) { mpfr_clears(n.re, n.im, n.span, static_cast<mpfr_ptr>(nullptr)); }

bool read_numbers(const DeepSquare &square, Numbers &n, std::string &error) {
    if (!decimal_to_mpfr(square.re.c_str(), n.re) || !decimal_to_mpfr(square.im.c_str(), n.im)) {
        error = "the centre must be two decimal numbers";
        return false;
    }
    if (!decimal_to_mpfr(square.span.c_str(), n.span) || mpfr_sgn(n.span) <= 0) {
        error = "the span must be a decimal number above 0 and at most 8";
        return false;
    }
    if (mpfr_cmpabs_ui(n.re, 1000000) >= 0 || mpfr_cmpabs_ui(n.im, 1000000) >= 0) {
        error = "the centre must lie within 1e6 of 0";
        return false;
    }
    // The bound of orxtool at: the whole set fits in a span of 4.
    if (mpfr_cmp_ld(n.span, SPAN_MAX) > 0) {
        error = "the span must be a decimal number above 0 and at most 8";
        return false;
    }
    return true;
}

long double spacing_of(const Numbers &n, int size, int samples) {
    mpfr_t s;
    mpfr_init2(s, 64);
    mpfr_div_ui(s, n.span, static_cast<unsigned long>(size - 1), MPFR_RNDN);
    mpfr_div_ui(s, s, static_cast<unsigned long>(samples), MPFR_RNDN);
    long double spacing = mpfr_get_ld(s, MPFR_RNDN);
    mpfr_clear(s);
    return spacing;
}

struct Rows {
    const PointWork *work;
    PointResult (*point)(const PointWork &, long double, long double);
    int size;
    long double half;  // s / 2
    DeepPicture *picture;
};

// A point's result into the picture.
void keep_point(DeepPicture &picture, size_t at, const PointResult &p, bool smooth) {
    picture.counts[at] = p.count;
    picture.doubtful[at] = p.doubtful;
    if (smooth)
        picture.smooth[at] = p.smooth;
}

void render_row(Rows &r, int j) {
    long double dc_im = r.work->offset_im - static_cast<long double>(2 * j - (r.size - 1)) * r.half;
    size_t at = static_cast<size_t>(j) * static_cast<size_t>(r.size);
    for (int i = 0; i < r.size; ++i, ++at) {
        long double dc_re = r.work->offset_re + static_cast<long double>(2 * i - (r.size - 1)) * r.half;
        PointResult p = r.point(*r.work, dc_re, dc_im);
        keep_point(*r.picture, at, p, r.work->smooth);
    }
}

// A part is one row; the rows go out in runs of a few per thread, with the
// progress reported between runs.
struct RowRun {
    Rows *rows;
    int first;
};

long row_part(const void *context, int part) {
    const RowRun &run = *static_cast<const RowRun *>(context);
    int j = run.first + part;
    render_row(*run.rows, j);
    long iterations = 0;
    const int32_t *counts = run.rows->picture->counts.data() + static_cast<size_t>(j) * run.rows->size;
    for (int i = 0; i < run.rows->size; ++i)
        iterations += counts[i];
    return iterations;
}

int parts_per_run(void) {
    int parts = 4 * worker_threads();
    return parts < 16 ? 16 : parts > PARTS_MAX ? int{PARTS_MAX} : parts;
}

void render_points(Rows &rows, const DeepOptions &options) {
    for (int first = 0; first < rows.size; first += parts_per_run()) {
        int parts = rows.size - first < parts_per_run() ? rows.size - first : parts_per_run();
        RowRun run{&rows, first};
        run_parts(row_part, &run, parts);
        if (options.progress != nullptr)
            options.progress(DEEP_STAGE_POINTS, first + parts, rows.size);
    }
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Points whose error bound grew too large are computed again, first all of
// them in pairs of doubles and those still in doubt in wide arithmetic,
// against the first reference (pair_passes), which leaves a few in a
// hundred of them in doubt; those then in rounds:
// grouped by tiles of the grid, 32, 8, 2 and then 1 point a side, each tile
// against the orbit of its deepest doubtful point (computed in MPFR as the
// first reference was, as long as the tile's orbits last with room to
// spare), the tiles handed out to the threads one at a time. In the last
// round, when at most LAST_ROUND_MAX points are left, each is its own
// reference: its count is that of its own MPFR orbit. Points left after
// that are counted in doubtful_points.
constexpr size_t LAST_ROUND_MAX = 256;

struct Repair {
    const Numbers *n;
    mpfr_t half;        // half a spacing, span / (2 (N - 1) K), exact
    long double half_80;
    int size;           // points a side of the grid
    int32_t depth;
    bool smooth;
    DeepPicture *picture;
    std::vector<std::vector<size_t>> tiles;  // the doubtful points of each tile
    std::atomic<int> references{0};  // pairs with the reading after the round
};

struct RepairRun {
    Repair *repair;
    int first;  // the tile of part 0
};

int32_t offset_re(const Repair &r, size_t at) {
    return 2 * static_cast<int32_t>(at % static_cast<size_t>(r.size)) - (r.size - 1);
}

int32_t offset_im(const Repair &r, size_t at) {
    return (r.size - 1) - 2 * static_cast<int32_t>(at / static_cast<size_t>(r.size));
}

void repair_tile(Repair &r, const std::vector<size_t> &points, ReferenceOrbit &orbit, mpfr_t re, mpfr_t im) {
    size_t deepest = points[0];
    for (size_t at : points)
        if (r.picture->counts[at] > r.picture->counts[deepest])
            deepest = at;
    int32_t k_re = offset_re(r, deepest), k_im = offset_im(r, deepest);
    mpfr_mul_si(re, r.half, k_re, MPFR_RNDN);
    mpfr_add(re, re, r.n->re, MPFR_RNDN);
    mpfr_mul_si(im, r.half, k_im, MPFR_RNDN);
    mpfr_add(im, im, r.n->im, MPFR_RNDN);
    // As long as the tile's orbits last, with room for them to last longer.
    int32_t longest = r.picture->counts[deepest];
    int32_t limit = longest > r.depth ? r.depth : (longest < r.depth / 2 ? 2 * longest : r.depth);
    compute_reference(re, im, limit, orbit, nullptr);
    PointWork work{&orbit, nullptr, mpfr_get_ld(re, MPFR_RNDN), mpfr_get_ld(im, MPFR_RNDN), 0.0L, 0.0L,
                   r.depth, r.smooth};
    work.double_bound = double_bound_for(2 * r.half_80);
    for (size_t at : points) {
        PointResult p = perturbed_point(work, static_cast<long double>(offset_re(r, at) - k_re) * r.half_80,
                                        static_cast<long double>(offset_im(r, at) - k_im) * r.half_80);
        p.doubtful = at != deepest && p.doubtful;
        keep_point(*r.picture, at, p, r.smooth);
    }
    r.references.fetch_add(1);  // pairs with the load in repair, after run_parts
}

// A part is one tile, with an orbit and numbers of its own.
long tile_part(const void *context, int part) {
    const RepairRun &run = *static_cast<const RepairRun *>(context);
    ReferenceOrbit orbit{};
    mpfr_t re, im;
    mpfr_inits2(mpfr_get_prec(run.repair->n->re), re, im, static_cast<mpfr_ptr>(nullptr));
    repair_tile(*run.repair, run.repair->tiles[static_cast<size_t>(run.first + part)], orbit, re, im);
    mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr));
    return orbit.length;
}

// The doubtful points grouped by tiles of `side` points; false when none.
bool group_doubtful(Repair &r, int side) {
    int across = (r.size + side - 1) / side;
    std::vector<std::vector<size_t>> by_tile(static_cast<size_t>(across) * static_cast<size_t>(across));
    for (size_t at = 0; at < r.picture->doubtful.size(); ++at)
        if (r.picture->doubtful[at]) {
            size_t i = at % static_cast<size_t>(r.size) / static_cast<size_t>(side);
            size_t j = at / static_cast<size_t>(r.size) / static_cast<size_t>(side);
            by_tile[j * static_cast<size_t>(across) + i].push_back(at);
        }
    r.tiles.clear();
    for (std::vector<size_t> &tile : by_tile)
        if (!tile.empty())
            r.tiles.push_back(std::move(tile));
    return !r.tiles.empty();
}

// The pair passes: every doubtful point again against the first reference,
// in pairs of doubles (NARROW_SLICE points a part, which the lanes of
// deep/narrow_lanes.h take several at a time) and then, for those still in
// doubt, in wide arithmetic (deep/wide.h), WIDE_SLICE points a part.
enum { NARROW_SLICE = 64, WIDE_SLICE = 8 };

using PointsFunction = void (*)(const PointWork &, const Wide *, const Wide *, size_t, PointResult *);

void wide_points(const PointWork &work, const Wide *dc_re, const Wide *dc_im, size_t count, PointResult *results) {
    for (size_t k = 0; k < count; ++k)
        results[k] = wide_point(work, dc_re[k], dc_im[k]);
}

struct PairPass {
    Repair *repair;
    const PointWork *work;  // the first reference's, with its low and narrow parts
    PointsFunction points_of;
    Wide half;              // r.half to about 128 bits
    std::vector<size_t> points;
    size_t first;  // the point of part 0
    size_t slice;  // points a part
};

long pair_part(const void *context, int part) {
    const PairPass &pass = *static_cast<const PairPass *>(context);
    Repair &r = *pass.repair;
    size_t from = pass.first + static_cast<size_t>(part) * pass.slice;
    size_t count = std::min(pass.slice, pass.points.size() - from);
    std::vector<Wide> dc_re(count), dc_im(count);
    std::vector<PointResult> results(count);
    for (size_t k = 0; k < count; ++k) {
        size_t at = pass.points[from + k];
        dc_re[k] = pass.half * wide_of(static_cast<long double>(offset_re(r, at)));
        dc_im[k] = pass.half * wide_of(static_cast<long double>(offset_im(r, at)));
    }
    pass.points_of(*pass.work, dc_re.data(), dc_im.data(), count, results.data());
    long iterations = 0;
    for (size_t k = 0; k < count; ++k) {
        keep_point(*r.picture, pass.points[from + k], results[k], r.smooth);
        iterations += results[k].count;
    }
    return iterations;
}

std::vector<size_t> doubtful_points(const Repair &r) {
    std::vector<size_t> points;
    for (size_t at = 0; at < r.picture->doubtful.size(); ++at)
        if (r.picture->doubtful[at])
            points.push_back(at);
    return points;
}

// The points of a pass (pass.points) in slices of pass.slice a part, the
// parts in about ten runs with the progress reported between them (a run
// waits for its slowest part, so runs of few parts would wait often);
// pass.first is the point of the run's part 0.
template <class Pass>
void run_slices(Pass &pass, long (*part)(const void *, int), DeepStage stage, const DeepOptions &options) {
    size_t slices = (pass.points.size() + pass.slice - 1) / pass.slice;
    size_t run = std::clamp((slices + 9) / 10, static_cast<size_t>(parts_per_run()), size_t{PARTS_MAX});
    for (size_t first = 0; first < slices; first += run) {
        size_t parts = slices - first < run ? slices - first : run;
        pass.first = first * pass.slice;
        run_parts(part, &pass, static_cast<int>(parts));
        if (options.progress != nullptr)
            options.progress(stage, static_cast<long>(std::min((first + parts) * pass.slice, pass.points.size())),
                             static_cast<long>(pass.points.size()));
    }
}

void pair_pass(PairPass &pass, DeepStage stage, const DeepOptions &options) {
    pass.points = doubtful_points(*pass.repair);
    run_slices(pass, pair_part, stage, options);
}

// The first reference once more, for the passes after the first: iterated
// at REFERENCE_MORE bits above the numbers' own (c is the same value), so
// that its own roundings, which its chaotic stretches amplify as they do a
// point's, stay below what the pairs and the fine pass carry.
enum { REFERENCE_MORE = 64 };

void compute_reference_again(const Repair &r, int32_t limit, ReferenceOrbit &orbit, mpfr_prec_t fine_bits,
                             const DeepOptions &options) {
    mpfr_t re, im;
    mpfr_inits2(mpfr_get_prec(r.n->re) + REFERENCE_MORE, re, im, static_cast<mpfr_ptr>(nullptr));
    mpfr_set(re, r.n->re, MPFR_RNDN);
    mpfr_set(im, r.n->im, MPFR_RNDN);
    compute_reference(re, im, limit, orbit, options.progress, true, fine_bits);
    mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr));
}

// The smallest |dc_re| + |dc_im| of the points, for the linear start.
long double nearest_offset(const Repair &r, const std::vector<size_t> &points) {
    long double dc_min = std::numeric_limits<long double>::infinity();
    for (size_t at : points) {
        long double size = r.half_80 * static_cast<long double>(std::abs(offset_re(r, at)) + std::abs(offset_im(r, at)));
        dc_min = std::min(dc_min, size);
    }
    return dc_min;
}

// Both pair passes, on the first reference computed again with its low
// parts, and the linear start as far as the doubtful point nearest the
// reference needs it.
void pair_passes(Repair &r, const DeepOptions &options) {
    std::vector<size_t> points = doubtful_points(r);
    if (points.empty())
        return;
    ReferenceOrbit orbit{};
    compute_reference_again(r, r.depth, orbit, 0, options);
    narrow_orbit(orbit);
    WideStart start;
    build_wide_start(orbit, nearest_offset(r, points), start);
    PointWork work{&orbit, nullptr, mpfr_get_ld(r.n->re, MPFR_RNDN), mpfr_get_ld(r.n->im, MPFR_RNDN),
                   0.0L, 0.0L, r.depth, r.smooth};
    work.start = &start;
    PairPass pass{&r, &work, narrow_points, Wide{0, 0}, {}, 0, NARROW_SLICE};
    mpfr_t hi64, rest;
    mpfr_init2(hi64, 64);
    mpfr_init2(rest, mpfr_get_prec(r.half));
    pass.half = wide_of_mpfr(r.half, hi64, rest);
    mpfr_clears(hi64, rest, static_cast<mpfr_ptr>(nullptr));
    pair_pass(pass, DEEP_STAGE_NARROW, options);
    pass.points_of = wide_points;
    pass.slice = WIDE_SLICE;
    pair_pass(pass, DEEP_STAGE_WIDE, options);
    r.references.fetch_add(1);  // pairs with the load in repair
}

// The fine pass: what the pairs left in doubt (deep/fine.h), against the
// first reference computed again with its fine parts as far as those
// points' orbits have gone (a shorter orbit only rebases them sooner).
struct FinePass {
    Repair *repair;
    const PointWork *work;
    const FineStart *start;
    std::vector<size_t> points;
    size_t first;  // the point of part 0
    size_t slice;  // points a part: 1, each costs much
};

long fine_part(const void *context, int part) {
    const FinePass &pass = *static_cast<const FinePass *>(context);
    Repair &r = *pass.repair;
    FineScratch scratch;
    long iterations = 0;
    size_t from = pass.first + static_cast<size_t>(part) * pass.slice;
    for (size_t q = from; q < from + pass.slice && q < pass.points.size(); ++q) {
        size_t at = pass.points[q];
        PointResult p = fine_point(*pass.work, *pass.start, offset_re(r, at), offset_im(r, at), r.half, scratch);
        keep_point(*r.picture, at, p, r.smooth);
        iterations += p.count;
    }
    return iterations;
}

void fine_pass(Repair &r, const DeepOptions &options) {
    FinePass pass{&r, nullptr, nullptr, doubtful_points(r), 0, 1};
    // Where the numbers have no more bits than the fine ones, a point's own
    // orbit (the rounds) costs no more.
    if (pass.points.empty() || mpfr_get_prec(r.n->re) <= FINE_BITS)
        return;
    int32_t longest = 0;
    for (size_t at : pass.points)
        longest = std::max(longest, r.picture->counts[at]);
    ReferenceOrbit orbit{};
    compute_reference_again(r, std::min(r.depth, longest + 1), orbit, FINE_BITS, options);
    FineStart start;
    build_fine_start(orbit, nearest_offset(r, pass.points), start);
    PointWork work{&orbit, nullptr, mpfr_get_ld(r.n->re, MPFR_RNDN), mpfr_get_ld(r.n->im, MPFR_RNDN),
                   0.0L, 0.0L, r.depth, r.smooth};
    pass.work = &work;
    pass.start = &start;
    run_slices(pass, fine_part, DEEP_STAGE_FINE, options);
    r.references.fetch_add(1);  // pairs with the load in repair
}

void repair(const Numbers &n, long double spacing, const DeepOptions &options, DeepPicture &picture,
            std::chrono::steady_clock::time_point start) {
    Repair r;
    r.n = &n;
    mpfr_init2(r.half, mpfr_get_prec(n.re));
    mpfr_div_ui(r.half, n.span, 2UL * static_cast<unsigned long>(picture.size / options.samples - 1),
                MPFR_RNDN);
    mpfr_div_ui(r.half, r.half, static_cast<unsigned long>(options.samples), MPFR_RNDN);
    r.half_80 = spacing / 2;
    r.size = picture.size;
    r.depth = picture.depth;
    r.smooth = options.smooth;
    r.picture = &picture;
    picture.pair_points = static_cast<long>(doubtful_points(r).size());
    pair_passes(r, options);
    picture.pair_seconds = seconds_since(start);
    picture.fine_points = static_cast<long>(doubtful_points(r).size());
    fine_pass(r, options);
    picture.fine_seconds = seconds_since(start);
    picture.round_points = static_cast<long>(doubtful_points(r).size());
    for (int side : {32, 8, 2, 1}) {
        if (!group_doubtful(r, side) || (side == 1 && r.tiles.size() > LAST_ROUND_MAX))
            break;
        int tiles = static_cast<int>(r.tiles.size());
        for (int first = 0; first < tiles; first += parts_per_run()) {
            int parts = tiles - first < parts_per_run() ? tiles - first : parts_per_run();
            RepairRun run{&r, first};
            run_parts(tile_part, &run, parts);
            if (options.progress != nullptr)
                options.progress(DEEP_STAGE_REPAIR, first + parts, tiles);
        }
    }
    picture.references += r.references.load();
    mpfr_clear(r.half);
}

}  // namespace

long deep_precision(const DeepSquare &square, int size) {
    Numbers n;
    numbers_init(n, 64);
    std::string error;
    long bits = 0;
    if (size >= 2 && read_numbers(square, n, error)) {
        mpfr_div_ui(n.span, n.span, static_cast<unsigned long>(size - 1), MPFR_RNDN);
        long top = 1;
        for (mpfr_srcptr v : {static_cast<mpfr_srcptr>(n.re), static_cast<mpfr_srcptr>(n.im)})
            if (!mpfr_zero_p(v) && mpfr_get_exp(v) > top)
                top = mpfr_get_exp(v);
        bits = top - mpfr_get_exp(n.span) + 96;
        if (bits < 128)
            bits = 128;
    }
    numbers_clear(n);
    return bits;
}

bool deep_settle(DeepSquare &square, int size, std::string &error) {
    if (square.precision <= 0)
        square.precision = deep_precision(square, size);
    Numbers n;
    numbers_init(n, square.precision > 0 ? square.precision : 64);
    bool ok = read_numbers(square, n, error);
    if (ok) {
        square.re = mpfr_to_decimal(n.re);
        square.im = mpfr_to_decimal(n.im);
        square.span = mpfr_to_decimal(n.span);
    }
    numbers_clear(n);
    return ok;
}

bool deep_render(const DeepSquare &square, int size, const DeepOptions &options,
                 DeepPicture &picture, std::string &error) {
    auto start = std::chrono::steady_clock::now();
    if (options.threads > 0)
        set_worker_threads(options.threads);
    if (size < 2 || options.samples < 1) {
        error = "the grid needs at least 2 points a side and 1 sample";
        return false;
    }
    if (square.depth < 1 || square.depth > DEEP_DEPTH_MAX) {
        error = "the depth must be 1 ... 10000000";
        return false;
    }
    long precision = square.precision > 0 ? square.precision : deep_precision(square, size);
    Numbers n;
    numbers_init(n, precision > 0 ? precision : 64);
    bool ok = read_numbers(square, n, error);
    long double spacing = ok ? spacing_of(n, size, options.samples) : 0.0L;
    size *= options.samples;
    if (ok && !(spacing >= SPACING_MIN)) {
        error = "the span is too small: the points would be less than 1e-4800 apart";
        ok = false;
    }
    if (!ok) {
        numbers_clear(n);
        return false;
    }
    DeepMethod method = options.method;
    if (method == DEEP_AUTO)
        method = spacing >= DEEP_DIRECT_SPACING ? DEEP_DIRECT : DEEP_BILINEAR;
    picture = DeepPicture{};
    picture.size = size;
    picture.depth = square.depth;
    picture.method = method;
    picture.counts.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
    picture.doubtful.assign(picture.counts.size(), 0);
    if (options.smooth)
        picture.smooth.assign(picture.counts.size(), 0.0);

    ReferenceOrbit orbit{};
    BilinearTable table;
    PointWork work{&orbit, nullptr, mpfr_get_ld(n.re, MPFR_RNDN), mpfr_get_ld(n.im, MPFR_RNDN),
                   0.0L, 0.0L, square.depth, options.smooth};
    work.double_bound = double_bound_for(spacing);
    if (method != DEEP_DIRECT) {
        compute_reference(n.re, n.im, square.depth, orbit, options.progress);
        picture.references = 1;
        picture.precision = precision;
        picture.reference_length = orbit.length;
        if (method == DEEP_BILINEAR) {
            long double reach = std::fabs(work.offset_re) + std::fabs(work.offset_im);
            build_bilinear(orbit, reach + spacing * static_cast<long double>(size - 1) * 0.7072L, table);
            work.bilinear = &table;
        }
        picture.reference_seconds = seconds_since(start);
    }
    Rows rows;
    rows.work = &work;
    rows.point = method == DEEP_DIRECT ? direct_point : perturbed_point;
    rows.size = size;
    rows.half = spacing / 2;
    rows.picture = &picture;
    render_points(rows, options);
    picture.first_pass_seconds = seconds_since(start);
    if (method != DEEP_DIRECT && options.repair)
        repair(n, spacing, options, picture, start);
    for (uint8_t d : picture.doubtful)
        picture.doubtful_points += d;
    numbers_clear(n);
    picture.total_seconds = seconds_since(start);
    return true;
}
