// The points of a deep square's grid as the window shows and finds them:
// the spacing's decimal exponent and its value to three digits, a point's
// numbers rounded to the spacing, and the grid point nearest a value, all
// worked out in MPFR from the square's exact decimals.
#pragma once

#include <string>

#include "deep/deep.h"

// The exponent of the spacing span / (size - 1) as "%.10e" writes it: -3
// for 6.25e-03, -1003 for 2.5e-1003.
long grid_spacing_exponent(const DeepSquare &square, int size);
// The spacing to three significant digits ("6.25e-1003").
std::string grid_spacing_text(const DeepSquare &square, int size);
// Point (x, y) of the grid (x from the left, y from the top), its real and
// imaginary parts each to one decimal place finer than the first place at
// which neighbouring points differ.
void grid_point_decimals(const DeepSquare &square, int size, int x, int y, std::string &re,
                         std::string &im);
// The grid point nearest re + im i: false when it lies outside the grid or
// the texts are no decimals.
bool grid_point_nearest(const DeepSquare &square, int size, const std::string &re,
                        const std::string &im, int &x, int &y);
