// Numbers of about 128 bits as the unevaluated sum of two 80-bit long
// doubles, hi + lo with |lo| <= half an ulp of hi: twice the precision of
// long double with its whole exponent range (down to 1e-4900), which is
// what a delta of a deep picture needs where 64 bits are too few. No
// library offers that pairing (the double-word libraries pair 53-bit
// doubles, whose range ends at 1e-308), so the few error-free operations
// it takes are here: Knuth's two-sum, Dekker's split and two-product (x87
// has no fused multiply-add), and the sum and product of two pairs built on
// them. Each result is within a few units of 2^-126 of the size of its
// operands; the callers' error bounds count on that (WIDE_ROUNDING).
//
// They rely on every long double operation being rounded to nearest at 64
// bits, as x87 arithmetic is under the precision control Linux sets; no
// build flag that lets the compiler reassociate may touch this code.
#pragma once

struct Wide {
    long double hi, lo;
};

// A bound of the relative error of one sum or product of pairs, with room.
inline constexpr long double WIDE_ROUNDING = 0x1p-124L;

namespace wide_detail {

// s + e = a + b exactly.
inline Wide two_sum(long double a, long double b) {
    long double s = a + b;
    long double bb = s - a;
    return Wide{s, (a - (s - bb)) + (b - bb)};
}

// The same, for |a| >= |b|.
inline Wide quick_two_sum(long double a, long double b) {
    long double s = a + b;
    return Wide{s, b - (s - a)};
}

// hi + lo = a with both halves of at most 32 significant bits.
inline Wide split(long double a) {
    constexpr long double SPLITTER = 4294967297.0L;  // 2^32 + 1
    long double t = SPLITTER * a;
    long double hi = t - (t - a);
    return Wide{hi, a - hi};
}

// p + e = a b exactly (barring underflow of e).
inline Wide two_product(long double a, long double b) {
    long double p = a * b;
    Wide x = split(a), y = split(b);
    return Wide{p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

}  // namespace wide_detail

inline Wide wide_of(long double a) { return Wide{a, 0.0L}; }

// A pair with its high part split, for a value that enters several
// products.
struct WideFactor {
    Wide value;
    Wide halves;  // of value.hi
};

inline WideFactor factor(Wide a) { return WideFactor{a, wide_detail::split(a.hi)}; }

inline Wide operator*(const WideFactor &a, const WideFactor &b) {
    long double p = a.value.hi * b.value.hi;
    long double e = ((a.halves.hi * b.halves.hi - p) + a.halves.hi * b.halves.lo + a.halves.lo * b.halves.hi) +
                    a.halves.lo * b.halves.lo;
    return wide_detail::quick_two_sum(p, e + (a.value.hi * b.value.lo + a.value.lo * b.value.hi));
}

inline Wide operator+(Wide a, Wide b) {
    Wide s = wide_detail::two_sum(a.hi, b.hi);
    return wide_detail::quick_two_sum(s.hi, s.lo + a.lo + b.lo);
}

inline Wide operator-(Wide a) { return Wide{-a.hi, -a.lo}; }
inline Wide operator-(Wide a, Wide b) { return a + -b; }

inline Wide operator*(Wide a, Wide b) {
    Wide p = wide_detail::two_product(a.hi, b.hi);
    return wide_detail::quick_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// Times a power of two (exact).
inline Wide scaled(Wide a, long double power_of_two) { return Wide{a.hi * power_of_two, a.lo * power_of_two}; }
