// A grid point's numbers for the title, short enough to read at any depth.
// Where the point's decimals fit they are shown whole; past that a point is
// written as what it is, its picture's centre plus whole spacings: the
// centre's leading digits (a long run of zeros between them left out, so
// that 1 + 7.654321e-1001 stays itself) and the offset from the centre in
// exponent form, which is what tells neighbouring points apart.
#pragma once

#include <string>

// A point of a square grid: the square's centre and side as decimals, its
// points a side, and the point's place (x from the left, y from the top).
struct GridPlace {
    std::string centre_re, centre_im, span;
    int size;
    int x, y;
};

// "RE + IMi" (or "RE - IMi") of the two parts' decimals.
std::string complex_text(std::string re, std::string im);
// The point as "RE + IMi" for the title. re and im are its exact decimals
// rounded to the spacing (grid_point_decimals).
std::string grid_point_title(const std::string &re, const std::string &im, const GridPlace &place);
