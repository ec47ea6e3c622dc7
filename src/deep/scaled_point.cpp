// The step is perturbed_point's, operation for operation, on significands:
// with z = z_m 2^e and dc = dc_m 2^E, z' / 2^e = 2 Z z_m + z_m^2 2^e +
// dc_m 2^(E - e), the two powers of two held as long doubles (unit and
// dc_unit), whose products are exact but where they fall below the range.
// What falls below it is charged each step as SCALED_UNDERFLOW of the
// orbit's units; W, the escape tests and the rebasing test read true
// values (Z + z_m 2^e), as in the plain pass.
#include "deep/scaled_point.h"

#include <algorithm>
#include <cmath>

#include "deep/bilinear.h"
#include "deep/doubt.h"

namespace {

// docs/deep_numerics.md, "Below the range of long double".
constexpr long double SCALED_UNDERFLOW = 0x1p-16400L;
constexpr long double REBASE_UNDERFLOW = 0x1p-16380L;
// z and its bound are rescaled when the larger of them leaves this range
// of the orbit's units (above dc's own unit).
constexpr long double SCALE_HIGH = 0x1p32L, SCALE_LOW = 0x1p-32L;
// A bilinear step is taken only where |A| and |B| stay below BILINEAR_SIZE_MAX
// (so that A z_m and B dc_m stay in range) and its radius above
// BILINEAR_RADIUS_MIN (so that |z| read as a true value is not below it by
// an underflow).
constexpr long double BILINEAR_SIZE_MAX = 0x1p16000L, BILINEAR_RADIUS_MIN = 0x1p-16300L;

// 2^k; 0 far below the range, where every product with it would be 0.
long double power_of_two(long k) { return k < -16500 ? 0.0L : std::ldexp(1.0L, static_cast<int>(k)); }

// An orbit's delta and bound, in units of 2^e.
struct Scaled {
    long double z_re, z_im, error;
    long e;
    long double unit;     // 2^e
    long double dc_unit;  // 2^(E - e): dc's units in the orbit's
    long double dc_re, dc_im;  // dc in the orbit's units
};

void set_scale(Scaled &o, long e, long dc_exponent, long double dc_re, long double dc_im) {
    long shift = e - o.e;
    o.z_re = std::ldexp(o.z_re, static_cast<int>(-shift));
    o.z_im = std::ldexp(o.z_im, static_cast<int>(-shift));
    o.error = std::ldexp(o.error, static_cast<int>(-shift));
    o.e = e;
    o.unit = power_of_two(e);
    o.dc_unit = power_of_two(dc_exponent - e);
    o.dc_re = dc_re * o.dc_unit;
    o.dc_im = dc_im * o.dc_unit;
}

// The scale of the larger of |z| and the bound, never below dc's unit.
void rescale(Scaled &o, long dc_exponent, long double dc_re, long double dc_im) {
    long double a = std::max({std::fabs(o.z_re), std::fabs(o.z_im), o.error});
    long e = a > 0 ? o.e + std::ilogb(a) : dc_exponent;
    set_scale(o, std::max(e, dc_exponent), dc_exponent, dc_re, dc_im);
}

// Rescaled when the larger of |z| and the bound has left the range kept.
void keep_scale(Scaled &o, long dc_exponent, long double dc_re, long double dc_im) {
    long double a = std::max({std::fabs(o.z_re), std::fabs(o.z_im), o.error});
    if (a > SCALE_HIGH || (a < SCALE_LOW && o.e > dc_exponent))
        rescale(o, dc_exponent, dc_re, dc_im);
}

// The longest bilinear step from m that the scaled orbit may take, as
// perturbed_with looks it up; nullptr for none.
const BilinearStep *scaled_step(const PointWork &work, long m, long length, int32_t n, long double z_norm,
                                long &skip) {
    if (work.bilinear == nullptr)
        return nullptr;
    long room = work.depth + 1L - n, ahead = length - m;
    const BilinearStep *s = bilinear_lookup(*work.bilinear, m, std::max(z_norm, BILINEAR_RADIUS_MIN),
                                            room < ahead ? room : ahead, skip);
    return s != nullptr && s->a_size < BILINEAR_SIZE_MAX && s->b_size < BILINEAR_SIZE_MAX ? s : nullptr;
}

// The reference's iteration m where its Z is below the range, else nullptr;
// t runs along the orbit's tiny iterations with m (0 again at a rebase).
const ReferenceOrbit::Tiny *tiny_at(const std::vector<ReferenceOrbit::Tiny> &tiny, size_t &t, long m) {
    while (t < tiny.size() && tiny[t].m < m)
        ++t;
    return t < tiny.size() && tiny[t].m == m ? &tiny[t] : nullptr;
}

}  // namespace

PointResult scaled_point(const PointWork &work, long double dc_re, long double dc_im) {
    const long double *Z_re = work.orbit->re.data(), *Z_im = work.orbit->im.data();
    const long length = work.orbit->length;
    const long dc_exponent = work.scaled->exponent;
    const std::vector<ReferenceOrbit::Tiny> &tiny = work.orbit->tiny;
    // No orbit to perturb against: the rounds take the point, the last round
    // as its own MPFR orbit.
    if (length < 1)
        return PointResult{0, 0.0, true};
    const long double rounding = ROUNDING_BOUND;
    // In dc's units, as in perturbed_with.
    const long double dc_charge = std::fabs(dc_re) + std::fabs(dc_im) + work.c_error / rounding;
    Scaled o{0, 0, 0, dc_exponent, power_of_two(dc_exponent), 1, dc_re, dc_im};
    long double w_re = 0, w_im = 0;
    // Past DOUBT the count is in doubt whatever follows: the bound is no
    // longer carried (it would grow without end, and the scale with it).
    bool unsure = false, lost = false;
    long m = 0;
    size_t t = 0;
    int32_t n = 0;
    while (n <= work.depth) {
        // W as a true value; where Z is below the range, first in the
        // orbit's units (w_m), Z's significands added at z's scale or above.
        const ReferenceOrbit::Tiny *small = tiny.empty() ? nullptr : tiny_at(tiny, t, m);
        long double wm_re = 0, wm_im = 0, Zu_size = 0;
        if (small != nullptr) {
            if (small->exponent > o.e)
                set_scale(o, small->exponent, dc_exponent, dc_re, dc_im);
            long double Zu_re = std::ldexp(small->re, static_cast<int>(small->exponent - o.e));
            long double Zu_im = std::ldexp(small->im, static_cast<int>(small->exponent - o.e));
            wm_re = o.z_re + Zu_re;
            wm_im = o.z_im + Zu_im;
            Zu_size = std::fabs(Zu_re) + std::fabs(Zu_im);
            w_re = wm_re * o.unit;
            w_im = wm_im * o.unit;
        } else {
            w_re = Z_re[m] + o.z_re * o.unit;
            w_im = Z_im[m] + o.z_im * o.unit;
        }
        long double w2 = w_re * w_re + w_im * w_im;
        if (w2 >= 4.0L)
            break;
        if (may_escape(w2, o.error * o.unit + ESCAPE_MARGIN))
            unsure = true;
        // |W| as the plain pass takes it (its L2 size, which an error's growth
        // follows), in the orbit's units first where Z is below the range.
        long double w_size =
            small != nullptr ? std::sqrt(wm_re * wm_re + wm_im * wm_im) * o.unit : std::sqrt(w2);
        // At m = 0 (Z = 0) z is the whole value already, in its own units.
        long double Z_size = small != nullptr ? Zu_size * o.unit : std::fabs(Z_re[m]) + std::fabs(Z_im[m]);
        long double z2 = o.z_re * o.z_re + o.z_im * o.z_im;
        if (small != nullptr && (m == length || wm_re * wm_re + wm_im * wm_im < z2)) {
            // z := W in the orbit's units: one rounding of each part, and Z's own.
            o.error += rounding * (std::fabs(wm_re) + std::fabs(wm_im) + Zu_size) + SCALED_UNDERFLOW;
            o.z_re = wm_re;
            o.z_im = wm_im;
            keep_scale(o, dc_exponent, dc_re, dc_im);
            m = 0;
            t = 0;
            Z_size = 0;
        } else if (small == nullptr && m > 0 && (m == length || w2 < z2 * o.unit * o.unit)) {
            long double error =
                o.error * o.unit + rounding * (std::fabs(w_re) + std::fabs(w_im) + Z_size) + REBASE_UNDERFLOW;
            o = Scaled{w_re, w_im, error, 0, 1, 1, 0, 0};
            rescale(o, dc_exponent, dc_re, dc_im);
            m = 0;
            t = 0;
            Z_size = 0;
        }
        long double Zr = Z_re[m], Zi = Z_im[m], zr = o.z_re, zi = o.z_im;
        long double z_size = std::fabs(zr) + std::fabs(zi);
        long skip = 0;
        // As in the plain pass, the true delta inside the radius: |z| + e.
        if (const BilinearStep *s = scaled_step(work, m, length, n, (z_size + o.error) * o.unit, skip)) {
            o.z_re = s->a_re * zr - s->a_im * zi + s->b_re * o.dc_re - s->b_im * o.dc_im;
            o.z_im = s->a_re * zi + s->a_im * zr + s->b_re * o.dc_im + s->b_im * o.dc_re;
            // docs/deep_numerics.md, "Bilinear steps", in the orbit's units.
            if (!lost)
                o.error = s->a_size * o.error +
                          rounding * static_cast<long double>(skip + 4) *
                              (s->a_size * z_size + s->b_size * dc_charge * o.dc_unit) +
                          SCALED_UNDERFLOW;
            lost = lost || !(o.error * o.unit <= static_cast<long double>(DOUBT));
            keep_scale(o, dc_exponent, dc_re, dc_im);
            m += skip;
            n += static_cast<int32_t>(skip);
            continue;
        }
        // (2 |W| + e) e: an error e of W becomes at most that, with no
        // first-order limit (docs/deep_numerics.md).
        if (!lost)
            o.error = (2 * w_size + o.error * o.unit) * o.error +
                      rounding * (5 * Z_size * z_size + 2 * z_size * z_size * o.unit + dc_charge * o.dc_unit) +
                      SCALED_UNDERFLOW;
        lost = lost || !(o.error * o.unit <= static_cast<long double>(DOUBT));
        o.z_re = 2 * (Zr * zr - Zi * zi) + (zr * zr - zi * zi) * o.unit + o.dc_re;
        o.z_im = 2 * (Zr * zi + Zi * zr) + 2 * zr * zi * o.unit + o.dc_im;
        keep_scale(o, dc_exponent, dc_re, dc_im);
        ++m;
        ++n;
    }
    long double error = o.error * o.unit;
    PointResult result{n,
                       point_escape_value(work, n, w_re, w_im, std::ldexp(dc_re, static_cast<int>(dc_exponent)),
                                          std::ldexp(dc_im, static_cast<int>(dc_exponent))),
                       false};
    bool escaped = n <= work.depth;
    long double w2 = w_re * w_re + w_im * w_im;
    result.doubtful = lost || count_in_doubt(unsure, error, escaped, w2, error + ESCAPE_MARGIN);
    return result;
}
