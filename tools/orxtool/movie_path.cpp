// The film's path of movie_path.h. Within a pair of pictures left and top
// move in proportion to the span, which holds still the one point that
// both squares share the place of; the depth grows from the parent's to
// the child's.
#include "movie_path.h"

#include <cmath>

bool make_journey(const PictureChain &chain, Journey &journey) {
    for (int k = chain.count - 1; k >= 0; --k) {
        const PictureHeader &h = chain.links[k].header;
        if (!(h.span > 0))
            return false;
        journey.keys.push_back(RenderSquare{h.left, h.top, h.span, h.depth});
        journey.log_span.push_back(std::log(h.span));
    }
    return true;
}

RenderSquare square_at(const Journey &j, long double target) {
    size_t last = j.keys.size() - 1;
    if (last == 0)
        return j.keys[0];
    size_t i = 0;
    while (i + 1 < last && !(target > j.log_span[i + 1]))
        ++i;
    const RenderSquare &a = j.keys[i], &b = j.keys[i + 1];
    long double along = (j.log_span[i] - target) / (j.log_span[i] - j.log_span[i + 1]);
    if (along <= 0)
        return a;
    long double span = std::exp(target);
    long double w = (span - b.span) / (a.span - b.span);
    long double depth = a.depth + along * (b.depth - a.depth);
    return RenderSquare{b.left + (a.left - b.left) * w, b.top + (a.top - b.top) * w, span,
                  static_cast<int16_t>(std::lround(static_cast<double>(depth)))};
}

RenderSquare frame_square(const Journey &j, long f, long n) {
    size_t last = j.keys.size() - 1;
    if (f == 0 || last == 0)
        return j.keys[f == 0 ? 0 : last];
    if (f == n - 1)
        return j.keys[last];
    long double u = static_cast<long double>(f) / static_cast<long double>(n - 1);
    return square_at(j, j.log_span[0] - u * (j.log_span[0] - j.log_span[last]));
}
