// The digits written are the fewest of mpfr_get_str's that read back to the
// same value at the value's precision, trailing zeros taken off; reading
// uses mpfr_set_str, so that the two meet exactly.
#include "deep/decimal.h"

#include "deep/mpfr_value.h"

namespace {

// "d1 d2 ... dn" times 10^(exponent - n) as positional or scientific text.
std::string layout(bool negative, std::string d, long exponent) {
    while (d.size() > 1 && d.back() == '0')
        d.pop_back();
    std::string text = negative ? "-" : "";
    long point = exponent;  // digits before the decimal point
    if (point > 0 && point <= 21) {
        if (static_cast<long>(d.size()) <= point)
            return text + d + std::string(static_cast<size_t>(point) - d.size(), '0');
        return text + d.substr(0, static_cast<size_t>(point)) + "." + d.substr(static_cast<size_t>(point));
    }
    if (point <= 0 && point > -20)
        return text + "0." + std::string(static_cast<size_t>(-point), '0') + d;
    text += d.substr(0, 1);
    if (d.size() > 1) {  // two appends: GCC 12 at -O2 warns falsely on "." + string
        text += '.';
        text += d.substr(1);
    }
    return text + "e" + std::to_string(point - 1);
}

// Whether value's n significant digits read back to value at its precision.
bool reads_back(mpfr_srcptr value, size_t n) {
    mpfr_exp_t exponent = 0;
    char *raw = mpfr_get_str(nullptr, &exponent, 10, n, value, MPFR_RNDN);
    bool negative = raw[0] == '-';
    std::string text = layout(negative, raw + (negative ? 1 : 0), static_cast<long>(exponent));
    mpfr_free_str(raw);
    Mpfr back(mpfr_get_prec(value));
    mpfr_set_str(back, text.c_str(), 10, MPFR_RNDN);
    return mpfr_equal_p(back, value) != 0;
}

}  // namespace

bool decimal_to_mpfr(const char *text, mpfr_t value) {
    int sign = decimal_sign(text);
    // mpfr_set_str takes no leading '+'.
    if (sign == -2 || mpfr_set_str(value, text[0] == '+' ? text + 1 : text, 10, MPFR_RNDN) != 0)
        return false;
    return mpfr_number_p(value) && (mpfr_zero_p(value) != 0) == (sign == 0);
}

std::string mpfr_to_decimal(mpfr_srcptr value) {
    if (mpfr_zero_p(value))
        return "0";
    // The fewest digits that read back to value: more digits never read
    // back worse, so the count is found by halving.
    size_t low = 1, high = mpfr_get_str_ndigits(10, mpfr_get_prec(value));
    while (low < high) {
        size_t middle = (low + high) / 2;
        if (reads_back(value, middle))
            high = middle;
        else
            low = middle + 1;
    }
    mpfr_exp_t exponent = 0;
    char *raw = mpfr_get_str(nullptr, &exponent, 10, high, value, MPFR_RNDN);
    bool negative = raw[0] == '-';
    std::string d(raw + (negative ? 1 : 0));
    mpfr_free_str(raw);
    return layout(negative, d, static_cast<long>(exponent));
}
