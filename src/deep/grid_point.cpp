// The grid's points in MPFR at the square's precision and 64 bits more, so
// that every point and every rounding of it is exact to the last place
// shown.
#include "deep/grid_point.h"

#include <mpfr.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "deep/decimal.h"
#include "deep/mpfr_value.h"

namespace {

constexpr long EXTRA_BITS = 64;

// The numbers of a square's grid at its precision and EXTRA_BITS more.
struct Grid {
    Grid(const DeepSquare &square, int size)
        : precision((square.precision > 0 ? square.precision : deep_precision(square, size)) + EXTRA_BITS),
          re(precision), im(precision), spacing(precision) {}
    mpfr_prec_t precision;
    Mpfr re, im, spacing;
};

// False when the square's numbers are no decimals or the grid has no spacing.
bool grid_init(const DeepSquare &square, int size, Grid &g) {
    bool ok = size >= 2 && decimal_to_mpfr(square.re.c_str(), g.re) &&
              decimal_to_mpfr(square.im.c_str(), g.im) &&
              decimal_to_mpfr(square.span.c_str(), g.spacing) && mpfr_sgn(g.spacing) > 0;
    if (ok)
        mpfr_div_ui(g.spacing, g.spacing, static_cast<unsigned long>(size - 1), MPFR_RNDN);
    return ok;
}

// The grid's top-left point: the centre less (size - 1) / 2 spacings, plus
// for the imaginary part.
void top_left(const Grid &g, int size, mpfr_ptr left, mpfr_ptr top) {
    mpfr_mul_ui(left, g.spacing, static_cast<unsigned long>(size - 1), MPFR_RNDN);
    mpfr_div_2ui(left, left, 1, MPFR_RNDN);
    mpfr_add(top, g.im, left, MPFR_RNDN);
    mpfr_sub(left, g.re, left, MPFR_RNDN);
}

long exponent_of(mpfr_srcptr value) {
    char *text = nullptr;
    if (mpfr_asprintf(&text, "%.10Re", value) < 0)
        return 0;
    const char *e = std::strchr(text, 'e');
    long exponent = e != nullptr ? std::strtol(e + 1, nullptr, 10) : 0;
    mpfr_free_str(text);
    return exponent;
}

std::string fixed_text(mpfr_srcptr value, long places) {
    char *text = nullptr;
    if (mpfr_asprintf(&text, "%.*Rf", static_cast<int>(places), value) < 0)
        return std::string();
    std::string result(text);
    mpfr_free_str(text);
    // "-0.000": a negative value too small to show is shown as 0.
    if (result.find_first_not_of("-0.") == std::string::npos && result[0] == '-')
        result.erase(0, 1);
    return result;
}

}  // namespace

long grid_spacing_exponent(const DeepSquare &square, int size) {
    Grid g(square, size);
    return grid_init(square, size, g) ? exponent_of(g.spacing) : 0;
}

std::string grid_spacing_text(const DeepSquare &square, int size) {
    Grid g(square, size);
    std::string text;
    if (grid_init(square, size, g)) {
        char *out = nullptr;
        if (mpfr_asprintf(&out, "%.2Re", static_cast<mpfr_srcptr>(g.spacing)) >= 0) {
            text = out;
            mpfr_free_str(out);
        }
    }
    return text;
}

void grid_point_decimals(const DeepSquare &square, int size, int x, int y, std::string &re,
                         std::string &im) {
    Grid g(square, size);
    re.clear();
    im.clear();
    if (grid_init(square, size, g)) {
        Mpfr left(g.precision), top(g.precision);
        top_left(g, size, left, top);
        mpfr_mul_si(g.re, g.spacing, x, MPFR_RNDN);
        mpfr_add(left, left, g.re, MPFR_RNDN);
        mpfr_mul_si(g.im, g.spacing, y, MPFR_RNDN);
        mpfr_sub(top, top, g.im, MPFR_RNDN);
        // The first place at which neighbours differ is -exponent (the
        // spacing's leading digit), and one more.
        long places = -exponent_of(g.spacing) + 1;
        if (places < 1)
            places = 1;
        re = fixed_text(left, places);
        im = fixed_text(top, places);
    }
}

bool grid_point_nearest(const DeepSquare &square, int size, const std::string &re,
                        const std::string &im, int &x, int &y) {
    Grid g(square, size);
    bool found = false;
    if (grid_init(square, size, g)) {
        Mpfr left(g.precision), top(g.precision), value(g.precision);
        top_left(g, size, left, top);
        if (decimal_to_mpfr(re.c_str(), value)) {
            mpfr_sub(value, value, left, MPFR_RNDN);
            mpfr_div(value, value, g.spacing, MPFR_RNDN);
            double column = std::round(mpfr_get_d(value, MPFR_RNDN));
            if (decimal_to_mpfr(im.c_str(), value)) {
                mpfr_sub(value, top, value, MPFR_RNDN);
                mpfr_div(value, value, g.spacing, MPFR_RNDN);
                double row = std::round(mpfr_get_d(value, MPFR_RNDN));
                found = column >= 0 && row >= 0 && column <= size - 1 && row <= size - 1;
                x = found ? static_cast<int>(column) : 0;
                y = found ? static_cast<int>(row) : 0;
            }
        }
    }
    return found;
}
