// The density curve of movie_density.h. The probes' densities are smoothed
// in their logarithm with the binomial weights 1 4 6 4 1 (those that fall
// off either end of the path left out), which keeps a steady trend and
// evens out a probe whose square happens to be all inside or all fast.
#include "movie_density.h"

#include <cmath>

#include "colouring.h"
#include "display/smooth_colour.h"
#include "progress.h"

namespace {

const double WEIGHTS[] = {1, 4, 6, 4, 1};
const int REACH = 2;  // probes on either side that count

}  // namespace

void make_density_curve(long count, const std::function<long double(long key)> &log_span,
                        const std::function<void(long key, std::vector<double> &values)> &probe,
                        DensityCurve &curve) {
    std::vector<double> raw;
    std::vector<double> values;
    curve.log_span.clear();
    progress_begin("the density", "probes");
    for (long k = 0; k < count; ++k) {
        probe(k, values);
        raw.push_back(std::log(auto_density(values.data(), values.size())));
        curve.log_span.push_back(log_span(k));
        progress_show(k + 1, count);
    }
    progress_end();
    curve.log_density.assign(raw.size(), 0);
    for (long k = 0; k < count; ++k) {
        double sum = 0, weights = 0;
        for (int d = -REACH; d <= REACH; ++d)
            if (k + d >= 0 && k + d < count) {
                sum += WEIGHTS[d + REACH] * raw[k + d];
                weights += WEIGHTS[d + REACH];
            }
        curve.log_density[k] = sum / weights;
    }
}

double density_at(const DensityCurve &curve, long double log_span) {
    size_t n = curve.log_span.size();
    if (n == 0)
        return 1.0;
    size_t k = 0;
    while (k + 2 < n && !(log_span > curve.log_span[k + 1]))
        ++k;
    if (n == 1 || !(curve.log_span[k] > curve.log_span[k + 1]))
        return std::exp(curve.log_density[k]);
    long double along = (curve.log_span[k] - log_span) / (curve.log_span[k] - curve.log_span[k + 1]);
    along = along < 0 ? 0 : along > 1 ? 1 : along;
    double d = curve.log_density[k] + static_cast<double>(along) * (curve.log_density[k + 1] - curve.log_density[k]);
    double density = std::exp(d);
    return density < SMOOTH_DENSITY_MAX ? density : SMOOTH_DENSITY_MAX;
}

MovieRequest coloured_at(const MovieRequest &r, long double log_span) {
    MovieRequest coloured = r;
    if (r.density != nullptr && r.colouring.automatic)
        settle_density_to(coloured.colouring, density_at(*r.density, log_span));
    return coloured;
}
