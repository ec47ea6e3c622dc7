// The digits are walked once; nothing is converted, so the work is the
// length of the text whatever its exponent says.
#include "store/decimal_text.h"

#include <cctype>
#include <cstring>

namespace {

// Brings decimal texts to one normal form and orders their magnitudes by it. decimal_form lets
// is_decimal settle the syntax, then strips zeros and folds the point's place into the exponent;
// decimal_sign, magnitude_below and magnitude_at_most start from that form, the last two through
// compare_magnitudes. A nonzero form begins with a nonzero digit, so unequal exponents alone
// decide which magnitude is larger.
constexpr long EXPONENT_HELD = 1000000000000000L;  // 10^15

const char *skip_digits(const char *p) {
    while (std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

// The exponent field's value, held at +-EXPONENT_HELD past it.
long exponent_of(const char *p) {
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    long e = 0;
    // Below the limit, 10 * e + 9 stays under 10^16, which a 64-bit long holds; the check after
    // the loop pulls back a last digit that overshot.
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        e = e >= EXPONENT_HELD ? EXPONENT_HELD : 10 * e + (*p - '0');
    if (e > EXPONENT_HELD)
        e = EXPONENT_HELD;
    return negative ? -e : e;
}

long held(long e) { return e > EXPONENT_HELD ? EXPONENT_HELD : e < -EXPONENT_HELD ? -EXPONENT_HELD : e; }

}  // namespace

bool is_decimal(const char *text) {
    const char *p = text;
    if (*p == '+' || *p == '-')
        ++p;
    const char *whole = p;
    p = skip_digits(p);
    bool digits = p != whole;
    if (*p == '.') {
        const char *fraction = ++p;
        p = skip_digits(p);
        digits = digits || p != fraction;
    }
    // A digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (!digits)
        return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        const char *exponent = p;
        p = skip_digits(p);
        if (p == exponent)
            return false;
    }
    return *p == 0;
}

bool decimal_form(const char *text, DecimalForm &form) {
    if (!is_decimal(text))
        return false;
    const char *p = text;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    const char *end = p + std::strcspn(p, "eE");
    std::string digits;
    long before_point = 0;
    bool point = false;
    for (const char *c = p; c < end; ++c) {
        if (*c == '.') {
            point = true;
            continue;
        }
        // Leading zeros add no digit, but after the point each lowers the exponent: 0.0012 ends as
        // digits 12 with before_point -2, that is 0.12 x 10^-2.
        if (digits.empty() && *c == '0') {
            before_point -= point ? 1 : 0;
            continue;
        }
        digits += *c;
        before_point += point ? 0 : 1;
    }
    // before_point has already counted these zeros, so 1200 becomes 0.12 x 10^4 with its value
    // unchanged.
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    form = DecimalForm{};
    if (digits.empty())
        return true;
    form.sign = negative ? -1 : 1;
    form.digits = digits;
    long e = *end != 0 ? exponent_of(end + 1) : 0;
    // Both terms lie within +-10^15, so their sum cannot overflow before it is held.
    form.exponent = e == EXPONENT_HELD || e == -EXPONENT_HELD ? e : held(held(before_point) + e);
    return true;
}

int decimal_sign(const char *text) {
    DecimalForm form;
    return decimal_form(text, form) ? form.sign : -2;
}

int compare_magnitudes(const DecimalForm &a, const DecimalForm &b) {
    // Zero's exponent 0 would rank it above 0.05, whose exponent is -1, so zeros are settled by
    // sign first.
    if (a.sign == 0 || b.sign == 0)
        return (a.sign != 0) - (b.sign != 0);
    if (a.exponent != b.exponent)
        return a.exponent < b.exponent ? -1 : 1;
    int order = a.digits.compare(b.digits);  // no trailing zeros: a prefix is smaller
    return (order > 0) - (order < 0);
}

bool magnitude_below(const char *text, const char *bound) {
    DecimalForm a, b;
    return decimal_form(text, a) && decimal_form(bound, b) && compare_magnitudes(a, b) < 0;
}

bool magnitude_at_most(const char *text, const char *bound) {
    DecimalForm a, b;
    return decimal_form(text, a) && decimal_form(bound, b) && compare_magnitudes(a, b) <= 0;
}
