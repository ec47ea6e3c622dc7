// Smooth colouring: a continuous escape value made into a colour of a
// colour map, folded over the picture colours 1 ... 250 as counts are
// (up the ramp and back down every 500), with the two neighbouring
// entries blended by the fraction; and the density a picture's own values
// call for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/colour_map.h"

struct SmoothColouring {
    double density = 1.0;  // palette entries per unit of the value
    double offset = 0.0;   // entries added after the density
};

// The place on the picture colours, 1 ... 250, of value * density + offset.
// At whole places it is the entry a count of that number gets.
double smooth_entry(double value, const SmoothColouring &colouring);

// rgb gets the blended colour; a negative value (a point that did not
// escape) gets entry 0, the inside colour.
void smooth_colour(double value, const SmoothColouring &colouring,
                   const uint8_t map[COLOUR_MAP_BYTES], uint8_t rgb[3]);

// The density at which a picture spans a few turns of the colours: from the
// spread of the values of its escaped points, the 5th to the 95th
// percentile of them, which the density makes AUTO_TURNS folds of 500
// entries, so that the few far points at either end (the slowest near the
// set, a stray fast one) do not set it. values may hold no_escape (any
// negative) and NaN, which are left out. 1 (the default density) when
// fewer than two values are left or they do not spread; never above
// SMOOTH_DENSITY_MAX. The same values in any order give the same density.
inline constexpr double AUTO_TURNS = 2.0;
inline constexpr double SMOOTH_DENSITY_MAX = 1e6;  // the largest density taken
double auto_density(const double *values, size_t n);
