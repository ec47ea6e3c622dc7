// The one verdict every perturbed orbit of a deep picture gives on its
// count, in whatever arithmetic it ran: the count is sure when no escape
// test could have gone the other way for the true orbit, given the bound
// of the orbit's error and the margin of the test's own arithmetic
// (docs/deep_numerics.md, "Escape tests").
#pragma once

// A point whose bound passes this is in doubt: its count is left to a pass
// of more bits long before the bound could reach the escape radius's size.
inline constexpr long double DOUBT = 0x1p-10L;

// What rebasing (z := W, the reference restarted at 0) adds to the bound in
// the passes after the first (the 80-bit pass charges the ceiling):
// the sum W = Z + z rounded and Z's own rounding, each at most `rounding`
// of the L1 sizes summed (w_Z_size = |W| + |Z|), and never more than two
// roundings, the cost where |W|, |Z| <= 2 (docs/deep_numerics.md,
// "Rebasing"). Relative, so that a rebase where the orbit returns close to
// 0 beside a deep minibrot costs as little as the values are small.
template <class T>
inline T rebase_charge(T rounding, T w_Z_size) {
    return rounding * (w_Z_size < 2 ? w_Z_size : T(2));
}

// An |W|^2 = w2 below 4 that the true orbit could have at or above 4: |W|
// within margin (the orbit's bound plus the test's own) of 2.
template <class T>
inline bool may_escape(T w2, T margin) {
    return w2 >= (2 - margin) * (2 - margin);
}

// The count is in doubt: an escape test before the end could have gone the
// other way (unsure), the bound passed DOUBT, or the escaping W may have
// been below 2.
template <class T>
inline bool count_in_doubt(bool unsure, T error, bool escaped, T w2, T margin) {
    return unsure || !(error <= static_cast<T>(DOUBT)) || (escaped && w2 < (2 + margin) * (2 + margin));
}
