// The count is what the explorer's orbit_count means: the steps from z = 0
// until |z|^2 >= 4, the limit tested before the escape, so a point that never
// escapes ends at depth + 1. The escape value goes on from the escaped z with
// c in 80-bit (the deltas no longer matter there) to the bailout smooth
// colouring takes everywhere, so that it is the value png --smooth gives.
#include "deep/point.h"

#include <algorithm>
#include <cmath>

#include "deep/deep.h"
#include "deep/doubt.h"
#include "deep/interior.h"
#include "engine/smooth.h"

// c rounded to nearest at c_bits is off by at most 2^-c_bits |c| in the L1
// size; a reference step at reference_bits by at most 2^(8 - bits) (nine
// roundings, each of a value below 8 in size while |Z| < 2 and |C| <= 2,
// and 1 for larger centres); twice their sum, for the roundings of this
// sum and of the bounds it is added to. In long double: at the precisions
// of spacings below 1e-300 it is below the range of double; in units of
// 2^unit_exponent below the range of long double.
long double c_error_for(long c_bits, long reference_bits, long double c_size, long unit_exponent) {
    long double c_part = std::ldexp(c_size, static_cast<int>(-c_bits - unit_exponent));
    long double reference_part =
        std::ldexp(std::max(1.0L, c_size), static_cast<int>(8 - reference_bits - unit_exponent));
    return 2 * (c_part + reference_part);
}

double point_escape_value(const PointWork &work, int32_t count, long double z_re, long double z_im,
                          long double dc_re, long double dc_im) {
    if (!work.smooth || count > work.depth)
        return 0.0;
    return escape_value(count, z_re, z_im, work.centre_re + dc_re, work.centre_im + dc_im);
}

PointResult direct_point(const PointWork &work, long double dc_re, long double dc_im) {
    long double c_re = work.centre_re + dc_re, c_im = work.centre_im + dc_im;
    long double z_re = 0, z_im = 0;
    int32_t n = 0;
    for (; n <= work.depth; ++n) {
        long double re2 = z_re * z_re, im2 = z_im * z_im;
        if (re2 + im2 >= 4.0L)
            break;
        z_im = 2 * z_re * z_im + c_im;
        z_re = re2 - im2 + c_re;
    }
    return PointResult{n, point_escape_value(work, n, z_re, z_im, dc_re, dc_im), false};
}

namespace {

// The bound grows as errors of an orbit do, by |2 W| a step, and gains the
// rounding of each step (the reference's own rounding included). The count
// is sure when no escape test could have gone the other way with the true
// orbit: every |W| before the escape below 2 by more than the bound, the
// escaping one above it by more. B is the type the bound is kept in: double
// where the spacing leaves every term of it inside the range of double
// (PointWork::double_bound), which keeps it off the x87 stack, whose spills
// of the orbit's values would cost a quarter of the time; long double below.
//
// Watched, the orbit is also watched for an attracting cycle (deep/interior.h)
// and ends at depth + 1, settled, where one is proven. The watch follows
// the orbit step by step: it ends at the first bilinear step.
template <class B, bool Traced = false, bool Watched = false>
PointResult perturbed_with(const PointWork &work, long double dc_re, long double dc_im,
                           const OrbitTrace *trace = nullptr) {
    const long double *Z_re = work.orbit->re.data(), *Z_im = work.orbit->im.data();
    const long length = work.orbit->length;
    constexpr B rounding = static_cast<B>(ROUNDING_BOUND);
    // dc's size with c's error folded in: rounding * dc_charge is what every
    // step gains whatever z is, and a bilinear step's B times it covers c's
    // error over the steps it skips.
    const B dc_charge = static_cast<B>(std::fabs(dc_re) + std::fabs(dc_im) + work.c_error / ROUNDING_BOUND);
    long double z_re = 0, z_im = 0, w_re = 0, w_im = 0;
    B error = 0;
    bool unsure = false;
    InteriorWatch<long double> watch;
    long m = 0;
    int32_t n = 0;
    while (n <= work.depth) {
        w_re = Z_re[m] + z_re;
        w_im = Z_im[m] + z_im;
        if constexpr (Traced)
            trace->step(trace->context, n, Wide{w_re, 0}, Wide{w_im, 0}, static_cast<long double>(error));
        long double w2 = w_re * w_re + w_im * w_im;
        if (w2 >= 4.0L)
            break;
        B w2_bound = static_cast<B>(w2);
        if (may_escape(w2_bound, error + static_cast<B>(ESCAPE_MARGIN)))
            unsure = true;
        long double w_size = 0, room = 0;
        if constexpr (Watched) {
            if (!watch.lost) {
                w_size = interior_size(w2);
                room = INTERIOR_ROOM_80 * (std::fabs(Z_re[m]) + std::fabs(Z_im[m]) + std::fabs(z_re) + std::fabs(z_im));
                if (interior_at(watch, n, Wide{w_re, 0}, Wide{w_im, 0}, w_size, room))
                    return PointResult{work.depth + 1, 0.0, false};
            }
        }
        long double z2 = z_re * z_re + z_im * z_im;
        bool rebased = false;
        if (m == length || w2 < z2) {
            z_re = w_re;
            z_im = w_im;
            z2 = w2;
            m = 0;
            error += rounding * 2;
            rebased = true;
        }
        long skip = 0;
        const BilinearStep *s = nullptr;
        long double z_size = std::fabs(z_re) + std::fabs(z_im);
        if (work.bilinear != nullptr) {
            long room = work.depth + 1L - n, ahead = length - m;
            s = bilinear_lookup(*work.bilinear, m, z_size + static_cast<long double>(error), room < ahead ? room : ahead, skip);
        }
        B z_bound = static_cast<B>(z_size);
        if (s != nullptr) {
            long double t = s->a_re * z_re - s->a_im * z_im + s->b_re * dc_re - s->b_im * dc_im;
            z_im = s->a_re * z_im + s->a_im * z_re + s->b_re * dc_im + s->b_im * dc_re;
            z_re = t;
            B a_size = static_cast<B>(s->a_size), b_size = static_cast<B>(s->b_size);
            error = a_size * error + rounding * static_cast<B>(skip + 4) * (a_size * z_bound + b_size * dc_charge);
            if constexpr (Watched)
                watch.lost = true;  // the watch follows an orbit step by step only
            m += skip;
            n += static_cast<int32_t>(skip);
            continue;
        }
        B Z_bound;
        if constexpr (sizeof(B) == sizeof(double))
            Z_bound = work.orbit->size[static_cast<size_t>(m)];
        else
            Z_bound = std::fabs(Z_re[m]) + std::fabs(Z_im[m]);
        // 10u |Z| |z| for 2 Z z (its four roundings and the rounding of Z to
        // 80-bit), 4u |z|^2 for z^2, 2u |dc| and c's error (docs/deep_numerics.md).
        B charge = rounding * (5 * Z_bound * z_bound + 2 * z_bound * z_bound + dc_charge);
        error = (2 * std::sqrt(w2_bound) + error) * error + charge;
        if constexpr (Watched) {
            if (!watch.lost)
                interior_step(watch, w_size, room, rebased ? room : 0.0L, static_cast<long double>(charge));
        }
        long double t = 2 * (Z_re[m] * z_re - Z_im[m] * z_im) + (z_re * z_re - z_im * z_im) + dc_re;
        z_im = 2 * (Z_re[m] * z_im + Z_im[m] * z_re) + 2 * z_re * z_im + dc_im;
        z_re = t;
        ++m;
        ++n;
    }
    PointResult result{n, point_escape_value(work, n, w_re, w_im, dc_re, dc_im), false};
    bool escaped = n <= work.depth;
    B w2 = static_cast<B>(w_re * w_re + w_im * w_im);
    result.doubtful = count_in_doubt(unsure, error, escaped, w2, error + static_cast<B>(ESCAPE_MARGIN));
    return result;
}

}  // namespace

PointResult perturbed_point(const PointWork &work, long double dc_re, long double dc_im) {
    return work.double_bound ? perturbed_with<double>(work, dc_re, dc_im)
                             : perturbed_with<long double>(work, dc_re, dc_im);
}

PointResult perturbed_point_watched(const PointWork &work, long double dc_re, long double dc_im) {
    return work.double_bound ? perturbed_with<double, false, true>(work, dc_re, dc_im)
                             : perturbed_with<long double, false, true>(work, dc_re, dc_im);
}

namespace {

// Where the pairs of a type meet the orbit, and what limits them.
template <class T>
struct PairKind;

template <>
struct PairKind<long double> {
    using N = Wide;
    static constexpr long double ROUNDING = pair_rounding<long double>, REBASE = ROUNDING;
    static constexpr long double Z_TERM = 4, Z2_TERM = 2, DC_TERM = 1;
    static Wide Z_re(const ReferenceOrbit &o, long m) {
        return Wide{o.re[static_cast<size_t>(m)], o.re_lo[static_cast<size_t>(m)]};
    }
    static Wide Z_im(const ReferenceOrbit &o, long m) {
        return Wide{o.im[static_cast<size_t>(m)], o.im_lo[static_cast<size_t>(m)]};
    }
    static Wide of(Wide a) { return a; }
    // An escape test on the high parts within this of 4 could go either way
    // (docs/deep_numerics.md, "Pairs of doubles and of long doubles").
    static constexpr long double TEST = 0x1p-60L;
    // The smallest |z_re| + |z_im| the pairs carry in full: no limit.
    static constexpr long double SMALLEST = 0;
    // What a step may lose to underflow.
    static constexpr long double UNDERFLOW = 0;
};

template <>
struct PairKind<double> {
    using N = Narrow;
    static constexpr double ROUNDING = pair_rounding<double>, REBASE = ROUNDING;
    static constexpr double Z_TERM = 4, Z2_TERM = 2, DC_TERM = 1;
    static Narrow Z_re(const ReferenceOrbit &o, long m) { return o.narrow[static_cast<size_t>(m)].re; }
    static Narrow Z_im(const ReferenceOrbit &o, long m) { return o.narrow[static_cast<size_t>(m)].im; }
    static Narrow of(Wide a) { return narrow_of(a); }
    static constexpr double TEST = NARROW_TEST;
    static constexpr double SMALLEST = NARROW_SMALLEST;
    static constexpr double UNDERFLOW = NARROW_UNDERFLOW;
};

// Plain doubles: Z's high part, Z rounded to double.
struct PlainKind {
    using N = Plain;
    static Plain Z_re(const ReferenceOrbit &o, long m) { return Plain{o.narrow[static_cast<size_t>(m)].re.hi}; }
    static Plain Z_im(const ReferenceOrbit &o, long m) { return Plain{o.narrow[static_cast<size_t>(m)].im.hi}; }
    static Plain of(Wide a) { return Plain{static_cast<double>(a.hi)}; }
    static constexpr double ROUNDING = DOUBLE_ROUNDING, REBASE = DOUBLE_REBASE;
    static constexpr double Z_TERM = DOUBLE_Z_TERM, Z2_TERM = DOUBLE_Z2_TERM, DC_TERM = DOUBLE_DC_TERM;
    static constexpr double TEST = DOUBLE_TEST;
    static constexpr double SMALLEST = 0;
    static constexpr double UNDERFLOW = DOUBLE_UNDERFLOW;
};

// As perturbed_point, each value a pair of T, after the start (WideStart)
// when there is one; the escape and rebasing tests read the high parts. A
// pair of doubles whose z grows too small for its range ends the orbit as
// doubtful. pair_begin sets an orbit up, pair_step is one turn of its loop
// and pair_end its verdict (the lanes of deep/narrow_lanes.h take the
// same turn, operation for operation).
template <class T, class K = PairKind<T>>
PairOrbit<T, typename K::N> pair_begin(const PointWork &work, Wide dc_re_wide, Wide dc_im_wide) {
    PairOrbit<T, typename K::N> o{};
    o.dc_re = K::of(dc_re_wide);
    o.dc_im = K::of(dc_im_wide);
    o.dc_re_80 = dc_re_wide.hi;
    o.dc_im_80 = dc_im_wide.hi;
    // dc's size with c's error folded in, as in perturbed_with.
    // (times DC_TERM: its roundings a step).
    o.dc_charge = K::DC_TERM * static_cast<T>(std::fabs(dc_re_wide.hi) + std::fabs(dc_im_wide.hi) +
                                              work.c_error / static_cast<long double>(K::ROUNDING));
    o.in_range = true;
    if (work.start != nullptr) {
        o.m = wide_start_at(*work.start, std::fabs(dc_re_wide.hi) + std::fabs(dc_im_wide.hi));
        if (o.m > 0) {
            Wide im{0, 0}, re = wide_started_delta(*work.start, o.m, dc_re_wide, dc_im_wide, im);
            o.z_re = K::of(re);
            o.z_im = K::of(im);
            o.error = wide_start_bound<T>(*work.start, o.m, K::ROUNDING, std::fabs(o.z_re.hi) + std::fabs(o.z_im.hi),
                                          static_cast<T>(work.c_error));
        }
    }
    o.n = static_cast<int32_t>(o.m);
    return o;
}

// One turn: false when the orbit ends here (escaped, or out of range).
template <class T, bool Traced = false, class K = PairKind<T>>
bool pair_step(const ReferenceOrbit &orbit, PairOrbit<T, typename K::N> &o, const OrbitTrace *trace = nullptr) {
    using N = typename K::N;
    N Z_re = K::Z_re(orbit, o.m), Z_im = K::Z_im(orbit, o.m);
    o.w_re = Z_re + o.z_re;
    o.w_im = Z_im + o.z_im;
    if constexpr (Traced)
        trace->step(trace->context, o.n, Wide{o.w_re.hi, o.w_re.lo}, Wide{o.w_im.hi, o.w_im.lo},
                    static_cast<long double>(o.error));
    T w2 = o.w_re.hi * o.w_re.hi + o.w_im.hi * o.w_im.hi;
    if (w2 >= 4)
        return false;
    if (may_escape(w2, o.error + K::TEST))
        o.unsure = true;
    T z2 = o.z_re.hi * o.z_re.hi + o.z_im.hi * o.z_im.hi;
    if (o.m == orbit.length || w2 < z2) {
        o.z_re = o.w_re;
        o.z_im = o.w_im;
        o.m = 0;
        T w_Z_size = (std::fabs(o.w_re.hi) + std::fabs(o.w_im.hi)) + (std::fabs(Z_re.hi) + std::fabs(Z_im.hi));
        o.error += rebase_charge(K::REBASE, w_Z_size);
        Z_re = N{};
        Z_im = N{};
    }
    T z_size = std::fabs(o.z_re.hi) + std::fabs(o.z_im.hi);
    T Z_size = std::fabs(Z_re.hi) + std::fabs(Z_im.hi);
    if (z_size < K::SMALLEST) {
        o.in_range = false;
        return false;
    }
    o.error = (2 * std::sqrt(w2) + o.error) * o.error +
              K::ROUNDING * (K::Z_TERM * Z_size * z_size + K::Z2_TERM * z_size * z_size + o.dc_charge) + K::UNDERFLOW;
    // 2 Z z + z^2 in four products, with W = Z + z:
    // re: z_re (Z_re + W_re) - z_im (Z_im + W_im); im: 2 (z_im W_re + z_re Z_im).
    auto zr = factor(o.z_re), zi = factor(o.z_im);
    N t = zr * factor(Z_re + o.w_re) - zi * factor(Z_im + o.w_im) + o.dc_re;
    o.z_im = scaled(zi * factor(o.w_re) + zr * factor(Z_im), 2) + o.dc_im;
    o.z_re = t;
    ++o.m;
    ++o.n;
    return true;
}

template <class T, class K = PairKind<T>>
PointResult pair_end(const PointWork &work, const PairOrbit<T, typename K::N> &o) {
    PointResult result{o.n, point_escape_value(work, o.n, o.w_re.hi, o.w_im.hi, o.dc_re_80, o.dc_im_80), false};
    bool escaped = o.n <= work.depth;
    T w2 = o.w_re.hi * o.w_re.hi + o.w_im.hi * o.w_im.hi;
    result.doubtful = !o.in_range || count_in_doubt(o.unsure, o.error, escaped, w2, o.error + K::TEST);
    return result;
}

template <class T, bool Traced = false, class K = PairKind<T>>
PointResult pair_point(const PointWork &work, Wide dc_re, Wide dc_im, const OrbitTrace *trace = nullptr) {
    PairOrbit<T, typename K::N> o = pair_begin<T, K>(work, dc_re, dc_im);
    while (o.n <= work.depth && pair_step<T, Traced, K>(*work.orbit, o, trace)) {
    }
    return pair_end<T, K>(work, o);
}

}  // namespace

PointResult wide_point(const PointWork &work, Wide dc_re, Wide dc_im) {
    return pair_point<long double>(work, dc_re, dc_im);
}

PointResult narrow_point(const PointWork &work, Wide dc_re, Wide dc_im) {
    return pair_point<double>(work, dc_re, dc_im);
}

NarrowOrbit narrow_begin(const PointWork &work, Wide dc_re, Wide dc_im) {
    return pair_begin<double>(work, dc_re, dc_im);
}

PointResult narrow_end(const PointWork &work, const NarrowOrbit &orbit) { return pair_end(work, orbit); }

PointResult double_point(const PointWork &work, Wide dc_re, Wide dc_im) {
    return pair_point<double, false, PlainKind>(work, dc_re, dc_im);
}

DoubleOrbit double_begin(const PointWork &work, Wide dc_re, Wide dc_im) {
    return pair_begin<double, PlainKind>(work, dc_re, dc_im);
}

PointResult double_end(const PointWork &work, const DoubleOrbit &orbit) {
    return pair_end<double, PlainKind>(work, orbit);
}

PointResult traced_point(const PointWork &work, PointKind kind, Wide dc_re, Wide dc_im, const OrbitTrace &trace) {
    switch (kind) {
    case POINT_80_DOUBLE_BOUND:
        return perturbed_with<double, true>(work, dc_re.hi, dc_im.hi, &trace);
    case POINT_80:
        return perturbed_with<long double, true>(work, dc_re.hi, dc_im.hi, &trace);
    case POINT_80_WATCHED:
        return work.double_bound ? perturbed_with<double, true, true>(work, dc_re.hi, dc_im.hi, &trace)
                                 : perturbed_with<long double, true, true>(work, dc_re.hi, dc_im.hi, &trace);
    case POINT_NARROW:
        return pair_point<double, true>(work, dc_re, dc_im, &trace);
    case POINT_DOUBLE:
        return pair_point<double, true, PlainKind>(work, dc_re, dc_im, &trace);
    case POINT_WIDE:
        break;
    }
    return pair_point<long double, true>(work, dc_re, dc_im, &trace);
}
