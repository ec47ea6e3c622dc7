// Decimal numbers of any length as text: their syntax, their sign and
// order of magnitude, and exact comparisons of their values, all without
// building the number. What a value typed or read from a file is checked
// with before any number of many bits is made from it, so that a text such
// as 1e-300000000 is refused at once rather than after minutes of work.
#pragma once

#include <string>

// [+-] digits [. digits] [(e|E) [+-] digits], with at least one digit
// before the exponent, nothing before or after; no blanks, "inf", "nan" or
// hex.
bool is_decimal(const char *text);

// A decimal's value as sign x 0.DIGITS x 10^exponent: digits without leading
// or trailing zeros (empty, with sign 0 and exponent 0, for zero). An
// exponent past +-10^15 is held as +-10^15, far past every limit, so that no
// exponent text however long overflows.
struct DecimalForm {
    int sign = 0;  // -1, 0 or 1
    std::string digits;
    long exponent = 0;
};

// False, with form untouched, when text is not a decimal.
bool decimal_form(const char *text, DecimalForm &form);
// 1, 0 or -1 for a positive, zero or negative decimal; -2 for a text that
// is none.
int decimal_sign(const char *text);
// -1, 0 or 1 as |a| is below, equal to or above |b|, exactly.
int compare_magnitudes(const DecimalForm &a, const DecimalForm &b);
// Whether the decimal text's magnitude is below, or at most, that of the
// decimal `bound` ("1e6", "8"); false for a text that is not a decimal.
bool magnitude_below(const char *text, const char *bound);
bool magnitude_at_most(const char *text, const char *bound);
