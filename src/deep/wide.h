// Numbers as the unevaluated sum of two floating-point numbers, hi + lo
// with |lo| <= half an ulp of hi, for the deltas of a deep picture where 64
// bits are too few:
// - Wide, two 80-bit long doubles: about 128 bits with the whole exponent
//   range of long double (down to 1e-4900);
// - Narrow, two doubles: about 106 bits, several times faster (the SSE
//   registers hold them where the x87 stack spills), within the range of
//   double only, so its users check the sizes they meet.
// No library offers the long double pairing (the double-word libraries
// pair doubles only), and one template serves both, so the few error-free
// operations it takes are here: Knuth's two-sum, Dekker's split and
// two-product for long doubles (x87 has no fused multiply-add), the
// two-product of doubles by a fused multiply-add (as the lanes of
// deep/narrow_lanes.h take it), and the sum and product of two pairs built
// on them. Each result is within a few units of 2^-2p of the size of
// its operands (p the bits of one half); the callers' error bounds count on
// that (pair_rounding).
//
// They rely on every operation being rounded to nearest at the type's
// precision, as x87 arithmetic is under the precision control Linux sets
// and SSE arithmetic always is; no build flag that lets the compiler
// reassociate or contract may touch this code.
#pragma once

#include <cmath>
#include <type_traits>

template <class T>
struct Pair {
    T hi, lo;
};

using Wide = Pair<long double>;
using Narrow = Pair<double>;

// A bound of the relative error of one sum or product of pairs, with room
// (docs/deep_numerics.md, "Pairs of doubles and of long doubles").
template <class T>
inline constexpr T pair_rounding = 0;
template <>
inline constexpr long double pair_rounding<long double> = 0x1p-124L;
template <>
inline constexpr double pair_rounding<double> = 0x1p-100;
inline constexpr long double WIDE_ROUNDING = pair_rounding<long double>;

namespace pair_detail {

// 2^ceil(p / 2) + 1: splits a p-bit significand into halves whose products
// are exact.
template <class T>
inline constexpr T splitter = 0;
template <>
inline constexpr long double splitter<long double> = 4294967297.0L;  // 2^32 + 1
template <>
inline constexpr double splitter<double> = 134217729.0;  // 2^27 + 1

// s + e = a + b exactly.
template <class T>
inline Pair<T> two_sum(T a, T b) {
    T s = a + b;
    T bb = s - a;
    return Pair<T>{s, (a - (s - bb)) + (b - bb)};
}

// The same, for |a| >= |b|.
template <class T>
inline Pair<T> quick_two_sum(T a, T b) {
    T s = a + b;
    return Pair<T>{s, b - (s - a)};
}

// hi + lo = a with both halves of at most half the significant bits.
template <class T>
inline Pair<T> split(T a) {
    T t = splitter<T> * a;
    T hi = t - (t - a);
    return Pair<T>{hi, a - hi};
}

}  // namespace pair_detail

inline Wide wide_of(long double a) { return Wide{a, 0.0L}; }

// A long double pair rounded to a double pair; 0 where it is below the
// range of double.
inline Narrow narrow_of(Wide a) {
    double hi = static_cast<double>(a.hi);
    return Narrow{hi, static_cast<double>((a.hi - static_cast<long double>(hi)) + a.lo)};
}

// A pair with its high part split, for a value that enters several
// products.
template <class T>
struct Factor {
    Pair<T> value;
    Pair<T> halves;  // of value.hi
};

using WideFactor = Factor<long double>;

template <class T>
inline Factor<T> factor(Pair<T> a) {
    return Factor<T>{a, pair_detail::split(a.hi)};
}

template <class T>
inline Pair<T> operator+(Pair<T> a, Pair<T> b) {
    Pair<T> s = pair_detail::two_sum(a.hi, b.hi);
    return pair_detail::quick_two_sum(s.hi, s.lo + a.lo + b.lo);
}

template <class T>
inline Pair<T> operator-(Pair<T> a) {
    return Pair<T>{-a.hi, -a.lo};
}

template <class T>
inline Pair<T> operator-(Pair<T> a, Pair<T> b) {
    return a + -b;
}

// Two-product of the high parts from their halves, plus the cross terms.
template <class T>
inline Pair<T> operator*(const Factor<T> &a, const Factor<T> &b) {
    T p = a.value.hi * b.value.hi;
    T e = ((a.halves.hi * b.halves.hi - p) + a.halves.hi * b.halves.lo + a.halves.lo * b.halves.hi) +
          a.halves.lo * b.halves.lo;
    return pair_detail::quick_two_sum(p, e + (a.value.hi * b.value.lo + a.value.lo * b.value.hi));
}

// Doubles: the two-product of the high parts by a fused multiply-add,
// exact above the range's end like Dekker's and, unlike it, the one error
// rounded once where the product underflows, as the lanes' instruction
// gives it (deep/narrow_lanes.h).
inline Pair<double> operator*(const Factor<double> &a, const Factor<double> &b) {
    double p = a.value.hi * b.value.hi;
    double e = std::fma(a.value.hi, b.value.hi, -p);
    return pair_detail::quick_two_sum(p, e + (a.value.hi * b.value.lo + a.value.lo * b.value.hi));
}

template <class T>
inline Pair<T> operator*(Pair<T> a, Pair<T> b) {
    return factor(a) * factor(b);
}

// Times a power of two (exact).
template <class T>
inline Pair<T> scaled(Pair<T> a, std::type_identity_t<T> power_of_two) {
    return Pair<T>{a.hi * power_of_two, a.lo * power_of_two};
}
