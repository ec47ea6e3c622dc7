// A grid point's numbers for the title (ui/point_text.h). The offset is
// k spacings, k = x - (size - 1) / 2 for the real part and (size - 1) / 2 - y
// for the imaginary one, |k| at most 200 on the window's grid: neighbours
// differ by at least 1 part in 200, and four significant digits (an error
// of at most 1 part in 2,000) keep every two of them apart.
#include "ui/point_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/decimal_text.h"

namespace {

// The most characters of one part shown whole.
constexpr size_t PART_ROOM = 44;
// The centre's significant digits shown at most, in at most CENTRE_TERMS
// terms; a run of ZERO_RUN zeros or more parts two terms.
constexpr size_t CENTRE_DIGITS = 17;
constexpr size_t CENTRE_TERMS = 2;
constexpr size_t ZERO_RUN = 8;
constexpr int OFFSET_DIGITS = 4;
// Terms whose first digit's place lies in this range are written with a
// point, the others in exponent form.
constexpr long LOWEST_FIXED = -4, HIGHEST_FIXED = 15;
// The span's leading digits read for the offset: more than long double holds.
constexpr size_t SPAN_DIGITS = 21;

struct Term {
    bool negative;
    std::string text;
};

// The digits d0 d1 ... as d0.d1... x 10^exponent; `cut` marks digits left
// out after them.
std::string term_text(const std::string &digits, long exponent, bool cut) {
    const char *more = cut ? "..." : "";
    if (exponent >= LOWEST_FIXED && exponent <= HIGHEST_FIXED) {
        if (exponent < 0)
            return "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits + more;
        size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole)
            return digits + std::string(whole - digits.size(), '0') + more;
        return digits.substr(0, whole) + "." + digits.substr(whole) + more;
    }
    std::string rest = digits.substr(1);
    return digits.substr(0, 1) + (rest.empty() ? "" : "." + rest) + more + "e" + std::to_string(exponent);
}

// The centre's terms: its digits parted at long runs of zeros, at most
// CENTRE_DIGITS of them in at most CENTRE_TERMS terms, the last one marked
// when digits are left out.
void centre_terms(const DecimalForm &form, std::vector<Term> &terms) {
    const std::string &d = form.digits;
    size_t i = 0, budget = CENTRE_DIGITS;
    while (i < d.size()) {
        // The term runs to its last digit before ZERO_RUN zeros in a row.
        size_t end = i + 1, zeros = 0;
        for (size_t j = end; j < d.size() && zeros < ZERO_RUN; ++j) {
            zeros = d[j] == '0' ? zeros + 1 : 0;
            if (zeros == 0)
                end = j + 1;
        }
        size_t taken = std::min(end - i, budget);
        size_t next = taken < end - i ? i + taken : d.find_first_not_of('0', end);
        budget -= taken;
        bool last = next == std::string::npos || budget == 0 || terms.size() + 1 == CENTRE_TERMS;
        bool cut = last && next != std::string::npos;
        long exponent = form.exponent - 1 - static_cast<long>(i);
        terms.push_back(Term{form.sign < 0, term_text(d.substr(i, taken), exponent, cut)});
        if (last)
            return;
        i = next;
    }
}

// k spacings of span / (size - 1) in exponent form, to OFFSET_DIGITS digits.
bool offset_term(const DecimalForm &span, long double k, int size, Term &term) {
    if (k == 0 || span.sign <= 0)
        return false;
    long double mantissa = std::strtold(("0." + span.digits.substr(0, SPAN_DIGITS)).c_str(), nullptr);
    long double value = mantissa * std::fabs(k) / static_cast<long double>(size - 1);
    char text[32];
    std::snprintf(text, sizeof text, "%.*Le", OFFSET_DIGITS - 1, value);
    char *e = std::strchr(text, 'e');
    long exponent = std::strtol(e + 1, nullptr, 10) + span.exponent;
    std::string digits(text, e);
    while (digits.back() == '0')
        digits.pop_back();
    if (digits.back() == '.')
        digits.pop_back();
    term = Term{k < 0, digits + "e" + std::to_string(exponent)};
    return true;
}

// The terms as one sum, every sign turned when `turned`; in brackets when
// there are several, so that the i or the sign before them takes them all.
std::string sum_text(const std::vector<Term> &terms, bool turned) {
    if (terms.empty())
        return "0";
    std::string text;
    for (size_t i = 0; i < terms.size(); ++i) {
        bool negative = terms[i].negative != turned;
        text += i == 0 ? (negative ? "-" : "") : (negative ? " - " : " + ");
        text += terms[i].text;
    }
    return terms.size() > 1 ? "(" + text + ")" : text;
}

// One part: the centre's terms and the offset.
bool part_terms(const std::string &centre, const DecimalForm &span, long double k, int size,
                std::vector<Term> &terms) {
    DecimalForm form;
    if (!decimal_form(centre.c_str(), form))
        return false;
    centre_terms(form, terms);
    Term offset;
    if (offset_term(span, k, size, offset))
        terms.push_back(offset);
    return true;
}

}  // namespace

std::string complex_text(std::string re, std::string im) {
    bool minus = !im.empty() && im[0] == '-';
    if (minus)
        im.erase(0, 1);
    return re + (minus ? " - " : " + ") + im + "i";
}

std::string grid_point_title(const std::string &re, const std::string &im, const GridPlace &place) {
    if (re.size() <= PART_ROOM && im.size() <= PART_ROOM)
        return complex_text(re, im);
    long double middle = (place.size - 1) / 2.0L;
    DecimalForm span;
    std::vector<Term> re_terms, im_terms;
    if (!decimal_form(place.span.c_str(), span) || place.size < 2 ||
        !part_terms(place.centre_re, span, place.x - middle, place.size, re_terms) ||
        !part_terms(place.centre_im, span, middle - place.y, place.size, im_terms))
        return complex_text(re, im);
    bool minus = !im_terms.empty() && im_terms[0].negative;
    return sum_text(re_terms, false) + (minus ? " - " : " + ") + sum_text(im_terms, minus) + "i";
}
