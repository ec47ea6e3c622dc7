// The reference orbit of a deep picture: Z(n+1) = Z(n)^2 + C from Z(0) = 0
// for the picture's reference point C, iterated in MPFR and kept in 80-bit,
// which is all the perturbation of the other points needs of it; for the
// points perturbed in wide arithmetic (deep/wide.h), also what the 80-bit
// values leave out.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <vector>

#include "deep/deep.h"
#include "deep/mpfr_array.h"
#include "deep/wide.h"

struct ReferenceOrbit {
    // Z(0) ... Z(length): the orbit up to the limit, or up to and including
    // the first Z with |Z|^2 >= 4.
    std::vector<long double> re, im;
    // |re| + |im| rounded up to a double, for error bounds.
    std::vector<double> size;
    // Z - (re + im i) to 80 bits, when asked for: re + re_lo is Z to about
    // 128 bits. Empty otherwise.
    std::vector<long double> re_lo, im_lo;
    // The same as pairs of doubles, when asked for (narrow_orbit): re and im
    // of an iteration side by side, in one 32-byte block, so that the
    // narrow lanes' gathers of a Z read one cache line.
    struct alignas(32) NarrowZ {
        Narrow re, im;
    };
    std::vector<NarrowZ> narrow;
    // Z at more bits, when asked for; empty otherwise.
    MpfrArray fine_re, fine_im;
    // The iterations whose Z is below TINY_Z in size, where the 80-bit
    // values are subnormal or 0: Z as significands of 2^exponent, in the
    // order of the orbit (deep/scaled_point.h adds them to its deltas).
    struct Tiny {
        long m;
        long double re, im;
        long exponent;
    };
    std::vector<Tiny> tiny;
    long length;
};

// docs/deep_numerics.md, "Below the range of long double".
inline constexpr long TINY_Z_EXPONENT = -16000;

// Fills the narrow parts of an orbit from its low parts.
void narrow_orbit(ReferenceOrbit &orbit);

// x as a pair: its 80-bit value and what that leaves out, in 80-bit. hi64
// (64 bits) and rest (x's precision) are the caller's scratch numbers.
Wide wide_of_mpfr(mpfr_srcptr x, mpfr_ptr hi64, mpfr_ptr rest);

// The count of c = (c_re, c_im) by its own orbit at the precision of c_re,
// as a reference orbit of it would give it: the steps until the 80-bit
// values of Z have |Z|^2 >= 4, or depth + 1, at once where the orbit is
// proven never to escape (deep/interior.h); z_re and z_im: the Z it
// escaped at.
int32_t own_count(mpfr_srcptr c_re, mpfr_srcptr c_im, int32_t depth, long double &z_re, long double &z_im);

// Called every few thousand iterations with the iterations done and the
// limit; false stops the orbit.
struct ReferenceTick {
    bool (*call)(void *context, long done, long limit);
    void *context;
};

// At the precision of c_re and c_im. tick: nullptr for none. wide: the low
// parts too; fine_bits (0: none): Z at those bits too. inside (nullptr:
// not asked): the orbit is watched for an attracting cycle and ends where
// it is proven never to escape (deep/interior.h), *inside then true. False
// when the tick stopped it (the orbit is then not to be used).
bool compute_reference(mpfr_srcptr c_re, mpfr_srcptr c_im, int32_t limit, ReferenceOrbit &orbit,
                       const ReferenceTick *tick, bool wide = false, mpfr_prec_t fine_bits = 0,
                       bool *inside = nullptr);
