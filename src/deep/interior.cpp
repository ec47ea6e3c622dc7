// The disks of interior points (deep/interior.h): where one begins, and
// the radius the next is tried at after one failed.
#include "deep/interior.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>


bool interior_in_use() {
    const char *v = std::getenv("ORX_DEEP_INTERIOR");
    return v == nullptr || std::strcmp(v, "0") != 0;
}

template <class T>
void interior_begin(InteriorWatch<T> &w, long n, Pair<T> w_re, Pair<T> w_im, T room) {
    if (w.period != w.candidate) {
        w.shrank = 0;
        w.grew = std::numeric_limits<T>::infinity();
    }
    w.start = n;
    w.period = w.candidate;
    w.start_re = w_re;
    w.start_im = w_im;
    // The disk holds the true W: twice what it may be from the centre.
    T floor = 2 * (w.bound + room);
    w.r0 = w.next > floor ? w.next : floor;
    if (!(w.r0 > 0))
        w.r0 = std::numeric_limits<T>::min();
    w.radius = w.r0;
    w.gained = 0;
    w.growth = 1;
    w.active = w.period > 0;
}

// A disk that came round with its image's radius G r0 + A (G the growth,
// A what the charges made) at the distance d fits at r when d + G r + A <=
// r: twice the least such r, the growth being nearly that of a smaller
// disk too, while that is below the smallest radius that grew; else the
// largest radius that can fit is looked for between those that shrank and
// grew (halving their ratio), for the orbit to come near enough to it.
template <class T>
T interior_next_radius(InteriorWatch<T> &w, T d) {
    T need = std::numeric_limits<T>::infinity();
    if (d >= 0 && w.growth < 1) {
        w.shrank = std::max(w.shrank, w.r0);
        need = 2 * (d + w.gained) / (1 - w.growth);
    } else {
        w.grew = std::min(w.grew, w.r0);
    }
    if (need < w.grew)
        return need;
    return w.shrank > 0 ? std::sqrt(w.shrank * w.grew) : w.r0 / 16;
}

template void interior_begin<long double>(InteriorWatch<long double> &, long, Wide, Wide, long double);
template long double interior_next_radius<long double>(InteriorWatch<long double> &, long double);
