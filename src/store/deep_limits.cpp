// The centre and span are compared as decimal texts, exactly: a span of
// 8.000000000000000000001 is refused, 1e-300000000 at once.
#include "store/deep_limits.h"

#include <string>

#include "store/decimal_text.h"

const char *deep_square_problem(const char *re, const char *im, const char *span) {
    if (!is_decimal(re) || !is_decimal(im))
        return "the centre must be two decimal numbers";
    if (!magnitude_below(re, DEEP_CENTRE_BOUND) || !magnitude_below(im, DEEP_CENTRE_BOUND))
        return "the centre must lie within 1e6 of 0";
    if (decimal_sign(span) != 1 || !magnitude_at_most(span, DEEP_SPAN_LARGEST))
        return "the span must be a decimal number above 0 and at most 8";
    if (magnitude_below(span, DEEP_SPAN_SMALLEST))
        return "the span is too small: below 1e-100000 no grid's points are 1e-100000 apart";
    return nullptr;
}

const char *deep_grid_problem(const char *span, long size) {
    // DEEP_SPACING_SMALLEST is 1e-100000: (size - 1) x that as a decimal.
    if (magnitude_below(span, (std::to_string(size - 1) + "e-100000").c_str()))
        return "its points are less than 1e-100000 apart";
    return nullptr;
}
