// Decimal numbers of any length and the MPFR values they stand for: the
// syntax a deep square's numbers are given in, reading them at a chosen
// precision and writing a value back with as many digits as reading it at
// that precision needs to give the same bits.
#pragma once

#include <mpfr.h>

#include <string>

#include "store/decimal_text.h"

// Rounds the decimal (is_decimal, store/decimal_text.h) to nearest at
// value's precision; false when the text is not a decimal or its value lies
// beyond MPFR's exponents (it would read as infinite or as 0). The caller
// bounds the precision: reading costs what the precision asks, not what the
// exponent says.
bool decimal_to_mpfr(const char *text, mpfr_t value);
// The shortest decimal that mpfr_set_str reads back, at value's precision,
// to exactly value: positional for exponents -20 ... 20, else "d.ddde-N".
std::string mpfr_to_decimal(mpfr_srcptr value);
