// A film's density with --density auto: each frame's own, following the
// zoom, from probes of the path's squares at the places where its key
// frames stand (one per halving of the span), each settled as png and deep
// settle a picture's from its own smooth values, smoothed over the
// neighbouring probes and taken between two probes in the log of the span,
// so that it moves slowly from frame to frame and never flickers. Every
// part computes the same probes, so parts colour their frames as one
// process does.
#pragma once

#include <functional>
#include <vector>

#include "movie_request.h"

struct DensityCurve {
    std::vector<long double> log_span;  // the probes', the first (widest) first
    std::vector<double> log_density;    // smoothed
};

// Points a side of a probe: enough for the spread of its values, few
// enough that probing is a small part of a film.
enum { DENSITY_PROBE_POINTS = 65 };

// The curve from the values that probe(key) gives of the key's square
// (DENSITY_PROBE_POINTS a side) for each of count keys, and their log spans.
void make_density_curve(long count, const std::function<long double(long key)> &log_span,
                        const std::function<void(long key, std::vector<double> &values)> &probe,
                        DensityCurve &curve);
double density_at(const DensityCurve &curve, long double log_span);
// The request as the image at log_span is coloured: with --density auto its
// density from the request's curve, else the request itself.
MovieRequest coloured_at(const MovieRequest &r, long double log_span);
