// One MPFR number that clears itself when it goes, so that no path out of a
// computation (an early return, an exception, a failed test assertion)
// leaks its limbs. It converts to mpfr_ptr and mpfr_srcptr, so it is handed
// to MPFR's calls and macros as is; only through a variadic call (the
// printf family) it is cast to mpfr_srcptr.
#pragma once

#include <mpfr.h>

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
