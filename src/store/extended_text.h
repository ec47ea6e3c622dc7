// 80-bit extended values as text: the shortest decimal that reads back to
// the same value, the ten bytes as they stand in a picture file (in hex),
// and the way back from either; and whole numbers read from text. Shared by orxtool and anything that shows
// or exchanges coordinates.
#pragma once

#include <cstddef>

enum { EXTENDED_HEX_SIZE = 21 };  // 20 hex digits and the terminator

// The shortest decimal that strtold reads back to exactly this value
// ("-2", "0.00625", "1.2490000000000000879"); false when size is too small.
bool extended_to_decimal(long double value, char *text, size_t size);
// The ten file bytes in file order, two lower-case hex digits each.
void extended_to_hex(long double value, char text[EXTENDED_HEX_SIZE]);

// Whole-text reads: false for anything but one number (no trailing text).
// Decimal text is rounded to nearest in the 64-bit significand; hex text is
// exactly 20 digits of an encoding the processor makes (no unnormal).
bool extended_from_decimal(const char *text, long double &value);
bool extended_from_hex(const char *text, long double &value);
// A whole decimal number low ... high, [+-] digits, with nothing before or
// after it (no blank either side): every whole number a command or a file
// gives is read here.
bool long_from_decimal(const char *text, long low, long high, long &value);
