// One MPFR number that clears itself when it goes, so that no path out of a
// computation (an early return, an exception, a failed test assertion)
// leaks its limbs. It converts to mpfr_ptr and mpfr_srcptr, so it is handed
// to MPFR's calls and macros as is; only through a variadic call (the
// printf family) it is cast to mpfr_srcptr.
#pragma once

#include <mpfr.h>

#include <cmath>

class Mpfr {
public:
    explicit Mpfr(mpfr_prec_t bits) { mpfr_init2(x_, bits); }
    Mpfr(const Mpfr &) = delete;
    Mpfr &operator=(const Mpfr &) = delete;
    ~Mpfr() { mpfr_clear(x_); }

    operator mpfr_ptr() { return x_; }
    operator mpfr_srcptr() const { return x_; }
    // For the MPFR macros that read the struct itself (mpfr_sgn).
    const __mpfr_struct *operator->() const { return x_; }
    mpfr_prec_t bits() const { return mpfr_get_prec(x_); }

private:
    mpfr_t x_;
};

// x 2^-unit as a long double: x rounded once to 64 bits, then moved by a
// power of two (exact but where it falls below the range), so that a value
// far below the range of long double is read in units near its own size
// (docs/deep_numerics.md, "Below the range of long double"). unit 0 is
// mpfr_get_ld itself.
inline long double mpfr_get_ld_in(mpfr_srcptr x, long unit) {
    if (unit == 0)
        return mpfr_get_ld(x, MPFR_RNDN);
    long e = 0;
    long double m = mpfr_get_ld_2exp(&e, x, MPFR_RNDN);
    long shift = e - unit;
    return std::ldexp(m, static_cast<int>(shift < -20000 ? -20000 : shift > 20000 ? 20000 : shift));
}
