// The search walks the orbit of the square's centre c0 with its derivative
// by c. Near a nucleus c* of period p, z_p(c) is about dz_p (c - c*), so a
// nucleus lies within r of c0 when |z_p(c0)| < r |dz_p(c0)|: each step that
// passes this ball test, with r the radius of the circle round the square,
// offers a period. Newton's method from c0 then looks for a root of z_p; a
// period is taken when that converges to a point of the square, and the
// period reported is the lowest k at which that point's orbit comes back
// to 0. The search ends when the centre's orbit escapes (past that the test
// cannot pass again) or when a ball about the whole circle has escaped.
// When the whole square offers nothing, the same is tried on grids of
// smaller squares, whose centres may lie nearer a nucleus, for a period
// lower than the best found so far; a budget of steps bounds it all. With
// a period given, Newton's method alone runs, within the same budget.
//
// Every value of the plane is an MPFR number at a precision that tells the
// square's side apart from its centre by 96 bits; once the nucleus's size is
// known, Newton's method goes on at a precision that resolves the size by 64.
// Magnitudes are compared as 64-bit MPFR numbers, whose exponents do not run
// out at any depth.
#include "deep/nucleus.h"

#include <mpfr.h>

#include "deep/decimal.h"
#include "deep/mpfr_value.h"
#include "store/deep_limits.h"

namespace {

constexpr mpfr_prec_t MAGNITUDE_BITS = 64;
constexpr long SQUARE_MARGIN_BITS = 96;
constexpr long SIZE_MARGIN_BITS = 64;
constexpr long OUTPUT_BITS_BELOW_SIZE = 50;  // the printed centre: size / 2^50
constexpr long PRECISION_MIN = 128;
constexpr int NEWTON_STEPS_MAX = 100;
constexpr long PROGRESS_EVERY = 4096;
// All searches of a query take at most this many times max_period steps.
constexpr long SEARCH_BUDGET = 16;
// Orbits this close to the centre's all the way make the grids pointless.
constexpr long NARROW_BITS = 64;
// The depth suggested for a look at the minibrot: its surroundings escape
// after some multiple of its period.
constexpr long DEPTH_BASE = 1000, DEPTH_PER_PERIOD = 200, DEPTH_SUGGESTED_MAX = 10000000;

// 0 at the precision.
struct Complex {
    explicit Complex(mpfr_prec_t precision) : re(precision), im(precision) {
        mpfr_set_zero(re, 1);
        mpfr_set_zero(im, 1);
    }
    Mpfr re, im;
};

void complex_set(Complex &to, const Complex &from) {
    mpfr_set(to.re, from.re, MPFR_RNDN);
    mpfr_set(to.im, from.im, MPFR_RNDN);
}

// |z| into a 64-bit number.
void modulus(mpfr_t out, const Complex &z) { mpfr_hypot(out, z.re, z.im, MPFR_RNDN); }

// The steps of orbits a query may take, and the progress they report:
// the search counts its centres' orbits, Newton's method for a period
// given counts all of its own.
struct Budget {
    long left, total;
    void (*progress)(long done, long total);
};

// Whether the budget (nullptr: none) still holds that many steps.
bool affords(const Budget *budget, long steps) { return budget == nullptr || budget->left >= steps; }

void spend_step(Budget *budget) {
    if (budget == nullptr)
        return;
    long done = budget->total - --budget->left;
    if (done % PROGRESS_EVERY == 0 && budget->progress != nullptr)
        budget->progress(done, budget->total);
}

// The orbit of c from z = 0 with dz = dz/dc; budget, when not nullptr, is
// charged for every step of orbit_run, true_period and size_estimate.
struct Orbit {
    explicit Orbit(mpfr_prec_t precision)
        : c(precision), z(precision), dz(precision), a(precision), b(precision), t(precision) {}
    Complex c, z, dz;
    Mpfr a, b, t;
    Budget *budget = nullptr;
};

// Every number at the precision, c, z and dz 0 again.
void orbit_set_precision(Orbit &o, mpfr_prec_t precision) {
    for (Complex *v : {&o.c, &o.z, &o.dz}) {
        mpfr_set_prec(v->re, precision);
        mpfr_set_prec(v->im, precision);
        mpfr_set_zero(v->re, 1);
        mpfr_set_zero(v->im, 1);
    }
    for (Mpfr *v : {&o.a, &o.b, &o.t})
        mpfr_set_prec(*v, precision);
}

void orbit_restart(Orbit &o) {
    mpfr_set_zero(o.z.re, 1);
    mpfr_set_zero(o.z.im, 1);
    mpfr_set_zero(o.dz.re, 1);
    mpfr_set_zero(o.dz.im, 1);
}

// dz := 2 z dz + 1, then z := z^2 + c.
void orbit_step(Orbit &o) {
    mpfr_mul(o.a, o.z.re, o.dz.re, MPFR_RNDN);
    mpfr_mul(o.b, o.z.im, o.dz.im, MPFR_RNDN);
    mpfr_sub(o.t, o.a, o.b, MPFR_RNDN);
    mpfr_mul(o.a, o.z.re, o.dz.im, MPFR_RNDN);
    mpfr_mul(o.b, o.z.im, o.dz.re, MPFR_RNDN);
    mpfr_add(o.a, o.a, o.b, MPFR_RNDN);
    mpfr_mul_2ui(o.dz.re, o.t, 1, MPFR_RNDN);
    mpfr_add_ui(o.dz.re, o.dz.re, 1, MPFR_RNDN);
    mpfr_mul_2ui(o.dz.im, o.a, 1, MPFR_RNDN);
    mpfr_sqr(o.a, o.z.re, MPFR_RNDN);
    mpfr_sqr(o.b, o.z.im, MPFR_RNDN);
    mpfr_mul(o.t, o.z.re, o.z.im, MPFR_RNDN);
    mpfr_sub(o.z.re, o.a, o.b, MPFR_RNDN);
    mpfr_add(o.z.re, o.z.re, o.c.re, MPFR_RNDN);
    mpfr_mul_2ui(o.z.im, o.t, 1, MPFR_RNDN);
    mpfr_add(o.z.im, o.z.im, o.c.im, MPFR_RNDN);
}

void counted_step(Orbit &o) {
    orbit_step(o);
    spend_step(o.budget);
}

void orbit_run(Orbit &o, long steps) {
    orbit_restart(o);
    for (long k = 0; k < steps; ++k)
        counted_step(o);
}

// The square a nucleus search covers, as read at one precision; top is the binary exponent of the
// larger part of the centre (at least 1), which sets the scale of an ulp.
struct SearchSquare {
    explicit SearchSquare(mpfr_prec_t precision) : centre(precision), half(precision), radius(precision) {}
    Complex centre;
    Mpfr half, radius;  // half the side; the radius of the circle round it
    long top = 1;
};

// At the square's precision.
bool square_read(const NucleusQuery &q, SearchSquare &s) {
    bool ok = decimal_to_mpfr(q.re.c_str(), s.centre.re) && decimal_to_mpfr(q.im.c_str(), s.centre.im) &&
              decimal_to_mpfr(q.span.c_str(), s.half) && mpfr_sgn(static_cast<mpfr_srcptr>(s.half)) > 0;
    mpfr_div_2ui(s.half, s.half, 1, MPFR_RNDN);
    mpfr_sqrt_ui(s.radius, 2, MPFR_RNDN);
    mpfr_mul(s.radius, s.radius, s.half, MPFR_RNDN);
    s.top = 1;
    for (mpfr_srcptr v : {static_cast<mpfr_srcptr>(s.centre.re), static_cast<mpfr_srcptr>(s.centre.im)})
        if (ok && !mpfr_zero_p(v) && mpfr_get_exp(v) > s.top)
            s.top = mpfr_get_exp(v);
    return ok;
}

// Enough bits to tell the side apart from the centre by the margin.
long square_precision(const NucleusQuery &q) {
    SearchSquare s(MAGNITUDE_BITS);
    long bits = 0;
    if (square_read(q, s)) {
        bits = s.top - mpfr_get_exp(s.half) + SQUARE_MARGIN_BITS;
        if (bits < PRECISION_MIN)
            bits = PRECISION_MIN;
    }
    return bits;
}

bool inside_square(const Complex &c, const SearchSquare &s) {
    Mpfr d(mpfr_get_prec(c.re));
    mpfr_sub(d, c.re, s.centre.re, MPFR_RNDN);
    bool inside = mpfr_cmpabs(d, s.half) <= 0;
    mpfr_sub(d, c.im, s.centre.im, MPFR_RNDN);
    inside = inside && mpfr_cmpabs(d, s.half) <= 0;
    return inside;
}

// 2^(top - precision + slack): the scale below which two values of the
// plane are the same but for rounding.
void rounding_scale(mpfr_t out, const SearchSquare &s, long slack) {
    mpfr_set_ui_2exp(out, 1, s.top - static_cast<long>(mpfr_get_prec(s.centre.re)) + slack, MPFR_RNDN);
}

// Newton's method for z_p(c) = 0 from start, in o.c; false when it does not
// settle, or wanders far from the square.
bool newton(Orbit &o, long period, const Complex &start, const SearchSquare &s) {
    complex_set(o.c, start);
    mpfr_prec_t bits = mpfr_get_prec(o.c.re);
    Mpfr den(bits), step(bits), far(MAGNITUDE_BITS), tiny(MAGNITUDE_BITS), size(MAGNITUDE_BITS);
    mpfr_mul_ui(far, s.radius, 16, MPFR_RNDN);
    rounding_scale(tiny, s, 16);
    Complex delta(bits), away(bits);
    bool settled = false;
    for (int k = 0; k < NEWTON_STEPS_MAX && !settled && affords(o.budget, period); ++k) {
        orbit_run(o, period);
        // delta = z / dz = z conj(dz) / |dz|^2
        mpfr_sqr(den, o.dz.re, MPFR_RNDN);
        mpfr_sqr(step, o.dz.im, MPFR_RNDN);
        mpfr_add(den, den, step, MPFR_RNDN);
        if (mpfr_zero_p(den) || !mpfr_number_p(den))
            break;
        mpfr_mul(delta.re, o.z.re, o.dz.re, MPFR_RNDN);
        mpfr_fma(delta.re, o.z.im, o.dz.im, delta.re, MPFR_RNDN);
        mpfr_mul(delta.im, o.z.im, o.dz.re, MPFR_RNDN);
        mpfr_fms(delta.im, o.z.re, o.dz.im, delta.im, MPFR_RNDN);
        mpfr_neg(delta.im, delta.im, MPFR_RNDN);
        mpfr_div(delta.re, delta.re, den, MPFR_RNDN);
        mpfr_div(delta.im, delta.im, den, MPFR_RNDN);
        mpfr_sub(o.c.re, o.c.re, delta.re, MPFR_RNDN);
        mpfr_sub(o.c.im, o.c.im, delta.im, MPFR_RNDN);
        modulus(size, delta);
        if (!mpfr_number_p(size))
            break;
        settled = mpfr_cmp(size, tiny) <= 0;
        mpfr_sub(away.re, o.c.re, s.centre.re, MPFR_RNDN);
        mpfr_sub(away.im, o.c.im, s.centre.im, MPFR_RNDN);
        modulus(size, away);
        if (mpfr_cmp(size, far) > 0)
            break;
    }
    return settled;
}

// The lowest k <= period at which the orbit of o.c is back at 0, but for
// rounding: |z_k| / |dz_k|, the distance to the nearest root of z_k, is
// below the rounding scale.
long true_period(Orbit &o, long period, const SearchSquare &s) {
    Mpfr tiny(MAGNITUDE_BITS), z(MAGNITUDE_BITS), dz(MAGNITUDE_BITS);
    rounding_scale(tiny, s, 32);
    orbit_restart(o);
    long k = 1;
    for (; k < period; ++k) {
        counted_step(o);
        modulus(z, o.z);
        modulus(dz, o.dz);
        mpfr_mul(dz, dz, tiny, MPFR_RNDN);
        if (mpfr_cmp(z, dz) <= 0)
            break;
    }
    return k;
}

// The size of the minibrot at nucleus o.c of the period: with
// l = prod 2 z_j and b = sum 1 / (prod_{i <= j} 2 z_i) over j = 1 ... p - 1
// (b starting at 1), it is |1 / (b l^2)|.
void size_estimate(Orbit &o, long period, mpfr_t size) {
    Complex l(MAGNITUDE_BITS), b(MAGNITUDE_BITS), t(MAGNITUDE_BITS);
    Mpfr n(MAGNITUDE_BITS), u(MAGNITUDE_BITS);
    mpfr_set_ui(l.re, 1, MPFR_RNDN);
    mpfr_set_ui(b.re, 1, MPFR_RNDN);
    orbit_restart(o);
    for (long j = 1; j < period; ++j) {
        counted_step(o);
        // l := 2 z l
        mpfr_mul(t.re, o.z.re, l.re, MPFR_RNDN);
        mpfr_fms(t.re, o.z.im, l.im, t.re, MPFR_RNDN);
        mpfr_neg(t.re, t.re, MPFR_RNDN);
        mpfr_mul(t.im, o.z.re, l.im, MPFR_RNDN);
        mpfr_fma(t.im, o.z.im, l.re, t.im, MPFR_RNDN);
        mpfr_mul_2ui(l.re, t.re, 1, MPFR_RNDN);
        mpfr_mul_2ui(l.im, t.im, 1, MPFR_RNDN);
        // b := b + 1 / l = b + conj(l) / |l|^2
        mpfr_sqr(n, l.re, MPFR_RNDN);
        mpfr_sqr(u, l.im, MPFR_RNDN);
        mpfr_add(n, n, u, MPFR_RNDN);
        mpfr_div(u, l.re, n, MPFR_RNDN);
        mpfr_add(b.re, b.re, u, MPFR_RNDN);
        mpfr_div(u, l.im, n, MPFR_RNDN);
        mpfr_sub(b.im, b.im, u, MPFR_RNDN);
    }
    // |1 / (b l^2)| = 1 / (|b| |l|^2)
    modulus(n, b);
    modulus(u, l);
    mpfr_sqr(u, u, MPFR_RNDN);
    mpfr_mul(n, n, u, MPFR_RNDN);
    mpfr_ui_div(size, 1, n, MPFR_RNDN);
}

// x to about size / 2^50: "0" where it is smaller than that.
std::string printed(mpfr_srcptr x, mpfr_srcptr size) {
    long bits = mpfr_zero_p(x) ? 0 : mpfr_get_exp(x) - mpfr_get_exp(size) + OUTPUT_BITS_BELOW_SIZE;
    if (bits <= 0)
        return "0";
    Mpfr rounded(bits < 8 ? 8 : bits);
    mpfr_set(rounded, x, MPFR_RNDN);
    return mpfr_to_decimal(rounded);
}

// A nucleus at o.c of the given period: made exact to the size's margin,
// checked to be in the square, and written out. False when it is not in
// the square after all.
bool finish(const NucleusQuery &q, Orbit &o, long period, Nucleus &out) {
    Mpfr size(MAGNITUDE_BITS);
    bool found = false;
    for (int round = 0; round < 8 && affords(o.budget, period); ++round) {
        size_estimate(o, period, size);
        long precision = static_cast<long>(mpfr_get_prec(o.c.re));
        SearchSquare s(precision);
        square_read(q, s);
        long need = s.top - mpfr_get_exp(size) + SIZE_MARGIN_BITS;
        if (need <= precision || !mpfr_number_p(size)) {
            found = inside_square(o.c, s) && mpfr_number_p(size);
            out.precision = precision;
            break;
        }
        // Again at the precision the size asks for, from where it is.
        Complex c(need + 32);
        complex_set(c, o.c);
        orbit_set_precision(o, need + 32);
        SearchSquare finer(need + 32);
        square_read(q, finer);
        bool settled = newton(o, period, c, finer);
        if (!settled)
            break;
    }
    if (found) {
        out.re = printed(o.c.re, size);
        out.im = printed(o.c.im, size);
        out.period = period;
        char text[64];
        mpfr_snprintf(text, sizeof text, "%.2Re", static_cast<mpfr_srcptr>(size));
        out.size = text;
        mpfr_mul_ui(size, size, 4, MPFR_RNDN);
        mpfr_snprintf(text, sizeof text, "%.1Re", static_cast<mpfr_srcptr>(size));
        out.view_span = text;
        out.view_depth = period < (DEPTH_SUGGESTED_MAX - DEPTH_BASE) / DEPTH_PER_PERIOD
                             ? DEPTH_BASE + DEPTH_PER_PERIOD * period
                             : DEPTH_SUGGESTED_MAX;
    }
    return found;
}

// Newton's method for the period from start, then the nucleus's own
// period, size and digits.
bool try_period(const NucleusQuery &q, const SearchSquare &s, const Complex &start, long period, Nucleus &out,
                Budget *budget = nullptr) {
    Orbit o(mpfr_get_prec(s.centre.re));
    o.budget = budget;
    bool found = newton(o, period, start, s);
    if (found && affords(budget, period)) {
        long own = true_period(o, period, s);
        found = finish(q, o, own, out);
    }
    return found;
}

// A ball the search looks in: a square of the grid laid over the square
// asked for, by its centre and the radius of the circle round it.
struct Probe {
    explicit Probe(mpfr_prec_t precision) : centre(precision), radius(precision) {}
    Complex centre;
    Mpfr radius;
};

// What one search has: the centre's orbit and its 64-bit magnitudes, the
// widest spread so far, and the steps all searches may still take.
struct Search {
    Search()
        : z(MAGNITUDE_BITS), dz(MAGNITUDE_BITS), ball(MAGNITUDE_BITS), spread(MAGNITUDE_BITS),
          bound(MAGNITUDE_BITS), widest(MAGNITUDE_BITS) {}
    Mpfr z, dz, ball, spread, bound, widest;
    long n = 0, limit = 0;
    Budget *budget = nullptr;
};

// Steps the probe's orbit on to the next period the ball test offers; 0
// when the search ends, with why.
long next_candidate(const Probe &probe, Orbit &centre, Search &w, std::string &why) {
    while (w.n < w.limit && w.budget->left > 0) {
        // The ball about the circle: spread := spread (2 |z| + spread) + r.
        modulus(w.z, centre.z);
        mpfr_mul_2ui(w.bound, w.z, 1, MPFR_RNDN);
        mpfr_add(w.bound, w.bound, w.spread, MPFR_RNDN);
        mpfr_mul(w.spread, w.spread, w.bound, MPFR_RNDN);
        mpfr_add(w.spread, w.spread, probe.radius, MPFR_RNDN);
        mpfr_max(w.widest, w.widest, w.spread, MPFR_RNDN);
        orbit_step(centre);
        ++w.n;
        spend_step(w.budget);
        modulus(w.z, centre.z);
        modulus(w.dz, centre.dz);
        mpfr_mul(w.ball, w.dz, probe.radius, MPFR_RNDN);
        if (mpfr_cmp(w.z, w.ball) < 0)
            return w.n;
        mpfr_sub(w.bound, w.z, w.spread, MPFR_RNDN);
        if (mpfr_cmp_ui(w.bound, 2) > 0) {
            why = "every point of the square escapes within " + std::to_string(w.n) + " steps";
            return 0;
        }
        if (mpfr_cmp_ui(w.z, 2) >= 0) {
            why = "the orbit of the square's centre escapes after " + std::to_string(w.n) +
                  " steps, before any period led to a nucleus in the square";
            return 0;
        }
    }
    why = "no period up to " + std::to_string(w.limit) + " led to a nucleus in the square";
    return 0;
}

// The first period below limit that the probe offers and that leads to a
// nucleus in the square, or 0; narrow (when given) says whether every orbit
// of the probe's ball stayed within 2^-NARROW_BITS of the centre's.
long search_probe(const NucleusQuery &q, const SearchSquare &s, const Probe &probe, long limit, Budget &budget,
                  Nucleus &out, std::string &why, bool *narrow = nullptr) {
    Orbit centre(mpfr_get_prec(s.centre.re));
    complex_set(centre.c, probe.centre);
    orbit_restart(centre);
    Search w;
    mpfr_set_zero(w.spread, 1);
    mpfr_set_zero(w.widest, 1);
    w.n = 0;
    w.limit = limit;
    w.budget = &budget;
    long found = 0;
    for (long p; found == 0 && (p = next_candidate(probe, centre, w, why)) != 0;) {
        Nucleus n;
        if (try_period(q, s, probe.centre, p, n)) {
            n.candidates = out.candidates;
            out = n;
            found = out.period;
        } else {
            ++out.candidates;
        }
    }
    if (narrow != nullptr)
        *narrow = mpfr_cmp_si_2exp(w.widest, 1, -NARROW_BITS) < 0;
    return found;
}

// The square cut into grid x grid smaller ones, each searched for a period
// lower than the best so far.
long search_grid(const NucleusQuery &q, const SearchSquare &s, int grid, Budget &budget, Nucleus &out) {
    mpfr_prec_t precision = mpfr_get_prec(s.centre.re);
    Probe probe(precision);
    mpfr_div_ui(probe.radius, s.radius, static_cast<unsigned long>(grid), MPFR_RNDN);
    Mpfr side(precision);
    mpfr_mul_2ui(side, s.half, 1, MPFR_RNDN);
    mpfr_div_ui(side, side, static_cast<unsigned long>(grid), MPFR_RNDN);
    long best = 0;
    std::string why;
    for (int j = 0; j < grid && budget.left > 0; ++j)
        for (int i = 0; i < grid && budget.left > 0; ++i) {
            // centre - half + (i + 1/2) side, and the same for im, upwards.
            mpfr_mul_d(probe.centre.re, side, i + 0.5, MPFR_RNDN);
            mpfr_add(probe.centre.re, probe.centre.re, s.centre.re, MPFR_RNDN);
            mpfr_sub(probe.centre.re, probe.centre.re, s.half, MPFR_RNDN);
            mpfr_mul_d(probe.centre.im, side, j + 0.5, MPFR_RNDN);
            mpfr_add(probe.centre.im, probe.centre.im, s.centre.im, MPFR_RNDN);
            mpfr_sub(probe.centre.im, probe.centre.im, s.half, MPFR_RNDN);
            long found = search_probe(q, s, probe, best != 0 ? best - 1 : q.max_period, budget, out, why);
            if (found != 0)
                best = found;
        }
    return best;
}

// The whole square first; where that finds nothing (its centre's orbit
// escapes, or stays far from every nucleus in the square), grids of 4 x 4
// and 16 x 16 smaller squares, while the budget of steps lasts. The grids
// are skipped when every orbit of the whole square stayed narrowly beside
// the centre's: then the square is far smaller than anything its orbit
// met, the smaller squares' orbits are the same to within that, and the
// grids (15/16 of the budget, a minute at 1e-3000) would only repeat it.
NucleusOutcome search(const NucleusQuery &q, const SearchSquare &s, Nucleus &out, std::string &why) {
    Budget budget{q.max_period * SEARCH_BUDGET, q.max_period * SEARCH_BUDGET, q.progress};
    bool narrow = false;
    long found = 0;
    {
        Probe whole(mpfr_get_prec(s.centre.re));
        complex_set(whole.centre, s.centre);
        mpfr_set(whole.radius, s.radius, MPFR_RNDN);
        found = search_probe(q, s, whole, q.max_period, budget, out, why, &narrow);
    }
    for (int grid : {4, 16})
        if (found == 0 && budget.left > 0 && !narrow)
            found = search_grid(q, s, grid, budget, out);
    if (found == 0 && narrow)
        why += "; every orbit of the square stayed within 2^-" + std::to_string(NARROW_BITS) +
               " of the centre's, so smaller squares were not searched";
    else if (found == 0)
        why += budget.left > 0 ? "; nor did 4 x 4 or 16 x 16 smaller squares"
                          : "; smaller squares were searched as long as the steps allowed";
    return found != 0 ? NUCLEUS_FOUND : NUCLEUS_NONE;
}

// Newton's method for the query's period from the square's centre, within
// the budget the search has: SEARCH_BUDGET times the larger of the period
// and max_period steps, each reported to the progress.
NucleusOutcome newton_for_period(const NucleusQuery &q, const SearchSquare &s, Nucleus &out, std::string &why) {
    long steps = SEARCH_BUDGET * (q.period > q.max_period ? q.period : q.max_period);
    Budget budget{steps, steps, q.progress};
    if (try_period(q, s, s.centre, q.period, out, &budget))
        return NUCLEUS_FOUND;
    why = "Newton's method for period " + std::to_string(q.period) + " from the square's centre ";
    if (budget.left < q.period)
        why += "took all the " + std::to_string(steps) + " steps it may (" + std::to_string(SEARCH_BUDGET) +
               " x the larger of the period and --max-period) without settling on a nucleus in the square";
    else
        why += "finds no nucleus in the square";
    return NUCLEUS_NONE;
}

}  // namespace

NucleusOutcome find_nucleus(const NucleusQuery &query, Nucleus &nucleus, std::string &why) {
    nucleus = Nucleus{};
    if (const char *problem = deep_square_problem(query.re.c_str(), query.im.c_str(), query.span.c_str())) {
        why = problem;
        return NUCLEUS_ERROR;
    }
    long precision = square_precision(query);
    if (precision == 0 || query.period < 0 || query.period > NUCLEUS_PERIOD_MAX || query.max_period < 1 ||
        query.max_period > NUCLEUS_PERIOD_MAX) {
        why = "the period is out of range";
        return NUCLEUS_ERROR;
    }
    SearchSquare s(precision);
    square_read(query, s);
    NucleusOutcome outcome = NUCLEUS_NONE;
    if (query.period > 0) {
        outcome = newton_for_period(query, s, nucleus, why);
    } else {
        outcome = search(query, s, nucleus, why);
    }
    return outcome;
}
