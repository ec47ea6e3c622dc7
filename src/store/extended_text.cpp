// 80-bit values as text: std::to_chars gives the shortest round-trip form,
// the hex form is the file's own ten bytes, so nothing is lost either way.
#include "store/extended_text.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

enum { EXTENDED_BYTES = 10 };

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

bool extended_to_decimal(long double value, char *text, size_t size) {
    if (size == 0)
        return false;
    std::to_chars_result r = std::to_chars(text, text + size - 1, value);
    if (r.ec != std::errc())
        return false;
    *r.ptr = 0;
    return true;
}

// x86 keeps the 80-bit value in the low ten bytes of its sixteen.
void extended_to_hex(long double value, char text[EXTENDED_HEX_SIZE]) {
    static const char digits[] = "0123456789abcdef";
    uint8_t bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof bytes);
    for (int i = 0; i < EXTENDED_BYTES; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    text[2 * EXTENDED_BYTES] = 0;
}

bool extended_from_decimal(const char *text, long double &value) {
    if (text == nullptr || text[0] == 0 || std::strchr(" \t\n\r\f\v", text[0]) != nullptr)
        return false;
    char *end = nullptr;
    errno = 0;
    long double v = std::strtold(text, &end);
    // ERANGE also flags results that are merely subnormal; only overflow to
    // infinity loses the number.
    if (end == text || *end != 0 || (errno == ERANGE && (v > 1.0L || v < -1.0L)))
        return false;
    value = v;
    return true;
}

bool extended_from_hex(const char *text, long double &value) {
    if (text == nullptr || std::strlen(text) != 2 * EXTENDED_BYTES)
        return false;
    uint8_t bytes[sizeof(long double)] = {};
    for (int i = 0; i < EXTENDED_BYTES; ++i) {
        int high = hex_digit(text[2 * i]), low = hex_digit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    // The integer bit is set exactly when the exponent is not 0: anything
    // else (an unnormal, a pseudo-denormal) is no value the processor makes.
    bool integer_bit = (bytes[7] & 0x80) != 0;
    bool exponent_zero = bytes[8] == 0 && (bytes[9] & 0x7f) == 0;
    if (integer_bit == exponent_zero)
        return false;
    std::memcpy(&value, bytes, sizeof bytes);
    return true;
}

// strtol would skip blanks before the number: they are refused here, as
// the decimals refuse them.
bool long_from_decimal(const char *text, long low, long high, long &value) {
    if (text == nullptr || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char *end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || n < low || n > high)
        return false;
    value = n;
    return true;
}
