// Points whose error bound grew too large are computed again, first all of
// them in pairs of doubles (narrow_pass; not below the range of long
// double) and those still in doubt in four doubles (quad_pass), against the
// first reference, then those still in doubt in MPFR deltas (fine_pass);
// those then in rounds: grouped by tiles
// of the grid, 32, 8, 2 and then 1 point a side, each tile against the
// orbit of its deepest doubtful point (computed in MPFR as the first
// reference was, as long as the tile's orbits last with room to spare), the
// tiles handed out to the threads one at a time. In the last round, when at
// most LAST_ROUND_MAX points are left, each is its own reference: its count
// is that of its own MPFR orbit. Points left after that are counted in
// doubtful_points.
//
// Every pass runs as parts of the engine's run_parts, with the progress,
// the cancel test and the rows it changed reported between runs.
#include "deep/repair_passes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "deep/exact_grid.h"
#include "deep/fine.h"
#include "deep/narrow_lanes.h"
#include "deep/scaled_point.h"
#include "engine/workers.h"

namespace {

constexpr size_t LAST_ROUND_MAX = 256;

struct Repair {
    Repair(const SquareNumbers &numbers, const ExactGrid &exact, RenderRun &render, RepairCache &kept)
        : n(&numbers), grid(&exact), run(&render), cache(&kept) {}
    const SquareNumbers *n;
    const ExactGrid *grid;
    RenderRun *run;
    RepairCache *cache;
    long double half_80 = 0;  // s / 2, in units of 2^run->scaled->exponent where scaled
    int size = 0;  // points a side of the grid
    int first_row = 0, rows = 0;  // the rows the picture holds
    int32_t depth = 0;
    bool smooth = false;
    DeepPicture *picture = nullptr;
    std::vector<std::vector<size_t>> tiles;  // the doubtful points of each tile
    bool last_round = false;                 // tiles of one point
    std::atomic<int> references{0};          // pairs with the reading after the round
};

// The exponent of the units the picture's deltas are in: the spacing's
// below the range of long double (deep/scaled_point.h), else 0.
long dc_exponent(const Repair &r) { return r.run->scaled != nullptr ? r.run->scaled->exponent : 0; }

int32_t offset_re(const Repair &r, size_t at) {
    return 2 * static_cast<int32_t>(at % static_cast<size_t>(r.size)) - (r.size - 1);
}

int32_t offset_im(const Repair &r, size_t at) {
    return (r.size - 1) - 2 * (r.first_row + static_cast<int32_t>(at / static_cast<size_t>(r.size)));
}

std::vector<size_t> doubtful_points(const Repair &r) {
    std::vector<size_t> points;
    for (size_t at = 0; at < r.picture->doubtful.size(); ++at)
        if (r.picture->doubtful[at])
            points.push_back(at);
    return points;
}

// What a pass is about to compute again, to tell afterwards which rows it
// changed.
struct Before {
    std::vector<size_t> points;
    std::vector<int32_t> counts;
    std::vector<double> smooth;
};

Before before_of(const Repair &r, std::vector<size_t> points) {
    Before b;
    for (size_t at : points) {
        b.counts.push_back(r.picture->counts[at]);
        b.smooth.push_back(r.smooth ? r.picture->smooth[at] : 0.0);
    }
    b.points = std::move(points);
    return b;
}

// The rows of b.points whose count, smooth value or doubt changed (a point
// was in doubt before, so any doubt left is no change), each run of
// neighbouring rows reported once.
void report_changes(const Repair &r, const Before &b) {
    std::vector<uint8_t> changed(static_cast<size_t>(r.rows), 0);
    for (size_t q = 0; q < b.points.size(); ++q) {
        size_t at = b.points[q];
        if (r.picture->counts[at] != b.counts[q] || !r.picture->doubtful[at] ||
            (r.smooth && r.picture->smooth[at] != b.smooth[q]))
            changed[at / static_cast<size_t>(r.size)] = 1;
    }
    for (int j = 0; j < r.rows;) {
        if (!changed[static_cast<size_t>(j)]) {
            ++j;
            continue;
        }
        int end = j;
        while (end < r.rows && changed[static_cast<size_t>(end)])
            ++end;
        report_rows(*r.run, r.first_row + j, r.first_row + end);
        j = end;
    }
}

// The first reference once more, for the passes after the first: iterated
// at REFERENCE_MORE bits above the numbers' own for the pairs, FINE_MORE for
// the fine pass (c is the same value), and the points' c rounded there too,
// so that the reference's own roundings, which its chaotic stretches
// amplify as they do a point's, and the distance of the points' c from the
// exact decimal stay below what the pass's own roundings charge
// (docs/deep_numerics.md, "The point that is computed" and "The
// references after the first pass").
enum { REFERENCE_MORE = 64, FINE_MORE = 256 };

// A point's exact grid point rounded at the scratch's precision (above the
// working precision, so that it is nearer the exact decimal than the
// bounds of the pass carry), less the first reference's c, rounded once at
// the precision of d_re and d_im: the delta of the point's own c, where the
// sum of the rounded centre and a rounded offset would be another c.
struct DeltaScratch {
    explicit DeltaScratch(mpfr_prec_t bits) : re(bits), im(bits) {}
    Mpfr re, im;
};

void exact_delta(const Repair &r, size_t at, DeltaScratch &s, mpfr_ptr d_re, mpfr_ptr d_im) {
    r.grid->point(offset_re(r, at), offset_im(r, at), s.re, s.im);
    mpfr_sub(d_re, s.re, r.n->re, MPFR_RNDN);
    mpfr_sub(d_im, s.im, r.n->im, MPFR_RNDN);
}

// ---- the rounds of tiles -------------------------------------------------------

struct RepairRun {
    Repair *repair;
    int first;  // the tile of part 0
};

// A tile's reference is its deepest point, rounded and iterated at
// TILE_MORE bits above the working precision, so that its own roundings
// and its distance from the exact decimal stay far below what the 80-bit
// orbits against it charge; the deepest point itself (dc = 0) carries only
// those, and is sure when they stay small along its orbit.
//
// In the last round a point still in doubt is its own reference: its count
// is taken when the orbit of the same exact grid point at SETTLE_MORE bits
// more gives the same count as the reference's, else the count at those
// bits when SETTLE_MORE more again agree, and so on SETTLE_TRIES times; a
// count that never settles is left in doubt (docs/deep_numerics.md,
// "Settled counts"; TILE_MORE: "The references after the first pass").
enum { TILE_MORE = 128, SETTLE_MORE = 256, SETTLE_TRIES = 3 };

PointResult settled_point(const Repair &r, const PointWork &work, int32_t k_re, int32_t k_im, long bits,
                          PointResult p) {
    p.doubtful = true;
    int32_t before = p.count;
    for (int t = 0; t < SETTLE_TRIES; ++t) {
        bits += SETTLE_MORE << t;
        Mpfr re(bits), im(bits);
        r.grid->point(k_re, k_im, re, im);
        long double z_re = 0, z_im = 0;
        int32_t count = own_count(re, im, r.depth, z_re, z_im);
        if (count == before) {
            p.doubtful = false;
            if (count != p.count) {
                p.count = count;
                p.smooth = point_escape_value(work, count, z_re, z_im, 0.0L, 0.0L);
            }
            break;
        }
        before = count;
    }
    return p;
}

void repair_tile(Repair &r, const std::vector<size_t> &points, ReferenceOrbit &orbit, Mpfr &re, Mpfr &im) {
    size_t deepest = points[0];
    for (size_t at : points)
        if (r.picture->counts[at] > r.picture->counts[deepest])
            deepest = at;
    int32_t k_re = offset_re(r, deepest), k_im = offset_im(r, deepest);
    r.grid->point(k_re, k_im, re, im);
    // As long as the tile's orbits last, with room for them to last longer.
    int32_t longest = r.picture->counts[deepest];
    // (A point left to the passes after the first with no count yet, as
    // below the range of long double, takes the whole depth.)
    int32_t limit = longest > r.depth || longest == 0 ? r.depth : (longest < r.depth / 2 ? 2 * longest : r.depth);
    // Where the deepest point's own orbit is proven never to escape, it ends
    // there: that point's count is settled, and the others rebase onto it.
    bool inside = false;
    compute_reference(re, im, limit, orbit, nullptr, false, 0, &inside);
    PointWork work{&orbit, nullptr, mpfr_get_ld(re, MPFR_RNDN), mpfr_get_ld(im, MPFR_RNDN), 0.0L, 0.0L,
                   r.depth, r.smooth};
    const ScaledWork *picture_scaled = r.run->scaled;
    ScaledWork scaled{picture_scaled != nullptr ? picture_scaled->exponent : 0};
    if (picture_scaled != nullptr)
        work.scaled = &scaled;
    work.double_bound = picture_scaled == nullptr && double_bound_for(2 * r.half_80);
    work.c_error = c_error_for(re.bits(), re.bits(), std::fabs(work.centre_re) + std::fabs(work.centre_im),
                               scaled.exponent);
    for (size_t at : points) {
        PointResult p = delta_point(work, static_cast<long double>(offset_re(r, at) - k_re) * r.half_80,
                                    static_cast<long double>(offset_im(r, at) - k_im) * r.half_80);
        if (at == deepest && inside)
            p = PointResult{r.depth + 1, 0.0, false};
        else if (at == deepest && p.doubtful && r.last_round)
            p = settled_point(r, work, k_re, k_im, re.bits(), p);
        keep_point(*r.picture, at, p, r.smooth);
    }
    r.references.fetch_add(1);  // pairs with the load in repair_passes, after run_parts
}

// A part is one tile, with an orbit and numbers of its own.
long tile_part(const void *context, int part) {
    const RepairRun &run = *static_cast<const RepairRun *>(context);
    ReferenceOrbit orbit{};
    long bits = run.repair->n->re.bits() + TILE_MORE;
    Mpfr re(bits), im(bits);
    repair_tile(*run.repair, run.repair->tiles[static_cast<size_t>(run.first + part)], orbit, re, im);
    return orbit.length;
}

// The doubtful points grouped by tiles of `side` points; false when none.
bool group_doubtful(Repair &r, int side) {
    int across = (r.size + side - 1) / side, down = (r.rows + side - 1) / side;
    std::vector<std::vector<size_t>> by_tile(static_cast<size_t>(across) * static_cast<size_t>(down));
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

// The points left in doubt in tiles 0 ... end - 1 of the round.
long doubtful_in_tiles(const Repair &r, int end) {
    long n = 0;
    for (int t = 0; t < end; ++t)
        for (size_t at : r.tiles[static_cast<size_t>(t)])
            n += r.picture->doubtful[at];
    return n;
}

bool tile_rounds(Repair &r) {
    for (int side : {32, 8, 2, 1}) {
        if (!group_doubtful(r, side) || (side == 1 && r.tiles.size() > LAST_ROUND_MAX))
            break;
        r.last_round = side == 1;
        Before before = before_of(r, doubtful_points(r));
        int tiles = static_cast<int>(r.tiles.size());
        progress_stage(r.run->progress, DEEP_STAGE_REPAIR, static_cast<long>(before.points.size()));
        for (int first = 0; first < tiles; first += parts_per_run()) {
            if (run_cancelled(*r.run))
                return false;
            int parts = tiles - first < parts_per_run() ? tiles - first : parts_per_run();
            RepairRun run{&r, first};
            run_parts(tile_part, &run, parts);
            progress_step(r.run->progress, first + parts, tiles, doubtful_in_tiles(r, first + parts));
        }
        report_changes(r, before);
    }
    return true;
}

// ---- the passes against the first reference --------------------------------------

// The narrow pass: every doubtful point again against the first reference,
// in pairs of doubles, NARROW_SLICE points a part, which the lanes of
// deep/narrow_lanes.h take several at a time.
enum { NARROW_SLICE = 64 };

struct PairPass {
    Repair *repair;
    const PointWork *work;  // the first reference's, with its low and narrow parts
    std::vector<size_t> points;
    size_t first;  // the point of part 0
    size_t slice;  // points a part
    bool plain = false;  // in plain doubles (double_points), not pairs
};

// The exact delta to about 128 bits (one rounding to PAIR_DELTA_BITS, then
// split exactly into two 80-bit parts; docs/deep_numerics.md, "The
// references after the first pass").
enum { PAIR_DELTA_BITS = 128 };

// The first point of a part of a pass (pass.first is the point of its run's
// part 0) and how many it takes: pass.slice, fewer at the end.
template <class Pass>
size_t slice_from(const Pass &pass, int part, size_t &count) {
    size_t from = pass.first + static_cast<size_t>(part) * pass.slice;
    count = std::min(pass.slice, pass.points.size() - from);
    return from;
}

// A part's results kept at its points; the iterations they took.
long keep_slice(Repair &r, const size_t *points, const std::vector<PointResult> &results) {
    long iterations = 0;
    for (size_t k = 0; k < results.size(); ++k) {
        keep_point(*r.picture, points[k], results[k], r.smooth);
        iterations += results[k].count;
    }
    return iterations;
}

long pair_part(const void *context, int part) {
    const PairPass &pass = *static_cast<const PairPass *>(context);
    Repair &r = *pass.repair;
    size_t count = 0, from = slice_from(pass, part, count);
    DeltaScratch scratch(r.n->re.bits() + REFERENCE_MORE);
    Mpfr d_re(PAIR_DELTA_BITS), d_im(PAIR_DELTA_BITS), hi64(64), rest(PAIR_DELTA_BITS);
    std::vector<Wide> dc_re(count), dc_im(count);
    std::vector<PointResult> results(count);
    for (size_t k = 0; k < count; ++k) {
        exact_delta(r, pass.points[from + k], scratch, d_re, d_im);
        dc_re[k] = wide_of_mpfr(d_re, hi64, rest);
        dc_im[k] = wide_of_mpfr(d_im, hi64, rest);
    }
    (pass.plain ? double_points : narrow_points)(*pass.work, dc_re.data(), dc_im.data(), count, results.data());
    return keep_slice(r, &pass.points[from], results);
}

long doubtful_among(const Repair &r, const std::vector<size_t> &points, size_t end) {
    long n = 0;
    for (size_t q = 0; q < end; ++q)
        n += r.picture->doubtful[points[q]];
    return n;
}

// The points of a pass (pass.points) in slices of pass.slice a part, the
// parts in about ten runs with the progress reported between them (a run
// waits for its slowest part, so runs of few parts would wait often);
// pass.first is the point of the run's part 0.
template <class Pass>
bool run_slices(Pass &pass, long (*part)(const void *, int), DeepStage stage) {
    Repair &r = *pass.repair;
    Before before = before_of(r, pass.points);
    progress_stage(r.run->progress, stage, static_cast<long>(pass.points.size()));
    size_t slices = (pass.points.size() + pass.slice - 1) / pass.slice;
    size_t run = std::clamp((slices + 9) / 10, static_cast<size_t>(parts_per_run()), size_t{RUN_PARTS_MAX});
    for (size_t first = 0; first < slices; first += run) {
        if (run_cancelled(*r.run))
            return false;
        size_t parts = slices - first < run ? slices - first : run;
        pass.first = first * pass.slice;
        run_parts(part, &pass, static_cast<int>(parts));
        size_t done = std::min((first + parts) * pass.slice, pass.points.size());
        progress_step(r.run->progress, static_cast<long>(done), static_cast<long>(pass.points.size()),
                      doubtful_among(r, pass.points, done));
    }
    report_changes(r, before);
    return true;
}

// False when the run was cancelled, before it starts or while it goes.
bool compute_reference_again(const Repair &r, int32_t limit, ReferenceOrbit &orbit, mpfr_prec_t fine_bits) {
    if (run_cancelled(*r.run))
        return false;
    long more = fine_bits > 0 ? FINE_MORE : REFERENCE_MORE;
    Mpfr re(r.n->re.bits() + more), im(r.n->re.bits() + more);
    mpfr_set(re, r.n->re, MPFR_RNDN);
    mpfr_set(im, r.n->im, MPFR_RNDN);
    progress_stage(r.run->progress, DEEP_STAGE_REFERENCE, 0);
    ReferenceTick tick{reference_tick, r.run};
    return compute_reference(re, im, limit, orbit, &tick, true, fine_bits);
}

// The c error of the passes against the first reference computed again
// `more` bits above the working precision, their points' c rounded there;
// below the range of long double in the units of the picture's deltas.
long double first_reference_again_error(const Repair &r, const PointWork &work, long more) {
    long bits = r.n->re.bits() + more;
    return c_error_for(bits, bits, std::fabs(work.centre_re) + std::fabs(work.centre_im), dc_exponent(r));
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

// The narrow pass, on the first reference computed again with its low
// parts, and the linear start as far as the doubtful point nearest the
// reference needs it.
bool narrow_pass(Repair &r) {
    std::vector<size_t> points = doubtful_points(r);
    if (points.empty())
        return true;
    ReferenceOrbit &orbit = r.cache->pairs;
    if (r.cache->pairs_limit == 0) {
        if (!compute_reference_again(r, r.depth, orbit, 0))
            return false;
        narrow_orbit(orbit);
        r.cache->pairs_limit = r.depth;
        r.references.fetch_add(1);  // pairs with the load in repair_passes
    }
    WideStart start;
    build_wide_start(orbit, nearest_offset(r, points), start);
    PointWork work{&orbit, nullptr, mpfr_get_ld(r.n->re, MPFR_RNDN), mpfr_get_ld(r.n->im, MPFR_RNDN),
                   0.0L, 0.0L, r.depth, r.smooth};
    work.start = &start;
    work.c_error = first_reference_again_error(r, work, REFERENCE_MORE);
    // Plain doubles first where the first pass left every point to the
    // pairs: the pairs then take only those they leave in doubt, in full
    // lanes (a slice's few points in doubt would leave most lanes idle).
    if (r.run->doubles_first) {
        PairPass doubles{&r, &work, std::move(points), 0, NARROW_SLICE, true};
        if (!run_slices(doubles, pair_part, DEEP_STAGE_NARROW))
            return false;
        points = doubtful_points(r);
        if (points.empty())
            return true;
    }
    PairPass pass{&r, &work, std::move(points), 0, NARROW_SLICE};
    return run_slices(pass, pair_part, DEEP_STAGE_NARROW);
}

// The first reference computed again with its fine parts as far as the
// orbits of `points` have gone, and no shorter than the pairs' orbit of it:
// a point the pairs of doubles could not carry (its z below their range)
// stopped long before its count, and an orbit ending there would make every
// point rebase at its end, where W is not small, and go on as an orbit of
// its own, whose errors the chaotic stretches grow in full (beside a deep
// nucleus, the orbit of every period). Kept for the bands after this one and
// computed again only when a band's orbits go on further; with its four
// doubles when `quad`.
bool fine_reference(Repair &r, const std::vector<size_t> &points, bool quad) {
    int32_t longest = 0;
    for (size_t at : points)
        longest = std::max(longest, r.picture->counts[at]);
    ReferenceOrbit &orbit = r.cache->fine;
    // (Points left to the passes after the first with no count yet take the
    // whole depth.)
    int32_t pairs_length = static_cast<int32_t>(r.cache->pairs_limit > 0 ? r.cache->pairs.length : 0);
    int32_t limit = longest == 0 ? r.depth : std::min(r.depth, std::max(longest + 1, pairs_length));
    if (r.cache->fine_limit < limit) {
        if (!compute_reference_again(r, limit, orbit, FINE_BITS))
            return false;
        r.cache->fine_limit = limit;
        r.references.fetch_add(1);  // pairs with the load in repair_passes
    }
    if (quad && r.cache->quad_limit < r.cache->fine_limit) {
        quad_reference(orbit, r.cache->quad);
        r.cache->quad_limit = r.cache->fine_limit;
    }
    return true;
}

// What the four-double and the fine pass share: the fine reference, its
// linear start as far as the doubtful point nearest the reference needs it,
// and c's error, below the range of long double in the units of the
// picture's deltas (the start's reach too).
PointWork fine_work(const Repair &r, const ReferenceOrbit &orbit, const std::vector<size_t> &points,
                    FineStart &start) {
    build_fine_start(orbit, nearest_offset(r, points), start, dc_exponent(r));
    PointWork work{&orbit, nullptr, mpfr_get_ld(r.n->re, MPFR_RNDN), mpfr_get_ld(r.n->im, MPFR_RNDN),
                   0.0L, 0.0L, r.depth, r.smooth};
    work.scaled = r.run->scaled;
    work.c_error = first_reference_again_error(r, work, FINE_MORE);
    return work;
}

// The four-double pass: what the pairs of doubles left in doubt
// (deep/quad_lanes.h), QUAD_SLICE points a part, against the fine
// reference's parts, with the fine pass's linear start and its deltas.
enum { QUAD_SLICE = 32 };

struct QuadPass {
    Repair *repair;
    const QuadWork *work;
    std::vector<size_t> points;
    size_t first;  // the point of part 0
    size_t slice;  // points a part
};

long quad_part(const void *context, int part) {
    const QuadPass &pass = *static_cast<const QuadPass *>(context);
    Repair &r = *pass.repair;
    size_t count = 0, from = slice_from(pass, part, count);
    DeltaScratch exact(r.n->re.bits() + FINE_MORE);
    Mpfr d_re(FINE_BITS), d_im(FINE_BITS);
    MpfrArray dc_re, dc_im;
    dc_re.reset(FINE_BITS, count);
    dc_im.reset(FINE_BITS, count);
    for (size_t k = 0; k < count; ++k) {
        exact_delta(r, pass.points[from + k], exact, d_re, d_im);
        dc_re.push(d_re);
        dc_im.push(d_im);
    }
    std::vector<PointResult> results(count);
    quad_points(*pass.work, dc_re, dc_im, count, results.data());
    return keep_slice(r, &pass.points[from], results);
}

bool quad_pass(Repair &r) {
    std::vector<size_t> points = doubtful_points(r);
    if (points.empty())
        return true;
    if (!fine_reference(r, points, true))
        return false;
    const ReferenceOrbit &orbit = r.cache->fine;
    FineStart start;
    PointWork work = fine_work(r, orbit, points, start);
    QuadWork quad{&work, &r.cache->quad, &start};
    QuadPass pass{&r, &quad, std::move(points), 0, QUAD_SLICE};
    return run_slices(pass, quad_part, DEEP_STAGE_QUAD);
}

// The fine pass: what the four doubles left in doubt (deep/fine.h), against
// the first reference computed again with its fine parts (fine_reference).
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
    DeltaScratch exact(r.n->re.bits() + FINE_MORE);
    long iterations = 0;
    size_t from = pass.first + static_cast<size_t>(part) * pass.slice;
    for (size_t q = from; q < from + pass.slice && q < pass.points.size(); ++q) {
        size_t at = pass.points[q];
        exact_delta(r, at, exact, scratch.dc_re, scratch.dc_im);
        PointResult p = fine_point(*pass.work, *pass.start, scratch);
        keep_point(*r.picture, at, p, r.smooth);
        iterations += p.count;
    }
    return iterations;
}

bool fine_pass(Repair &r) {
    FinePass pass{&r, nullptr, nullptr, doubtful_points(r), 0, 1};
    // Where the numbers have no more bits than the fine ones, a point's own
    // orbit (the rounds) costs no more.
    if (pass.points.empty() || r.n->re.bits() <= FINE_BITS)
        return true;
    if (!fine_reference(r, pass.points, false))
        return false;
    const ReferenceOrbit &orbit = r.cache->fine;
    FineStart start;
    PointWork work = fine_work(r, orbit, pass.points, start);
    pass.work = &work;
    pass.start = &start;
    return run_slices(pass, fine_part, DEEP_STAGE_FINE);
}

// Below the range of long double the pairs of doubles are left out (their
// deltas are plain numbers): the points in doubt go straight to the four
// doubles, whose orbits keep scales of their own, and to the fine pass,
// whose bound is kept in units of its own there.
bool all_passes(Repair &r) {
    DeepPicture &picture = *r.picture;
    bool plain = r.run->scaled == nullptr;
    picture.pair_points += static_cast<long>(doubtful_points(r).size());
    if ((plain && !narrow_pass(r)) || !quad_pass(r))
        return false;
    picture.pair_seconds = seconds_since(r.run->start);
    picture.fine_points += static_cast<long>(doubtful_points(r).size());
    if (!fine_pass(r))
        return false;
    picture.fine_seconds = seconds_since(r.run->start);
    picture.round_points += static_cast<long>(doubtful_points(r).size());
    return tile_rounds(r);
}

}  // namespace

bool repair_passes(const SquareNumbers &n, const ExactGrid &grid, long double spacing, RenderRun &run,
                   RepairCache &cache) {
    DeepPicture &picture = *run.picture;
    Repair r(n, grid, run, cache);
    r.half_80 = spacing / 2;
    r.size = picture.size;
    r.first_row = picture.first_row;
    r.rows = picture.rows;
    r.depth = picture.depth;
    r.smooth = run.options->smooth;
    r.picture = &picture;
    bool done = all_passes(r);
    picture.references += r.references.load();
    return done;
}
