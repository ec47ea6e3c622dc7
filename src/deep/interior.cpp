// The disks of interior points (deep/interior.h): where one begins, and
// the radius the next is tried at after one failed.
#include "deep/interior.h"

#include <cstdlib>
#include <cstring>


bool interior_in_use() {
    const char *v = std::getenv("ORX_DEEP_INTERIOR");
    return v == nullptr || std::strcmp(v, "0") != 0;
}

template <class T>
void interior_begin(InteriorWatch<T> &w, long n, Pair<T> w_re, Pair<T> w_im, T room) {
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
// disk too. One that grew too much (the second-order term, or no
// attracting cycle) is tried again smaller.
template <class T>
T interior_next_radius(const InteriorWatch<T> &w, T d) {
    if (d < 0 || !(w.growth < 1))
        return w.r0 / 16;
    return 2 * (d + w.gained) / (1 - w.growth);
}

template void interior_begin<double>(InteriorWatch<double> &, long, Narrow, Narrow, double);
template void interior_begin<long double>(InteriorWatch<long double> &, long, Wide, Wide, long double);
template double interior_next_radius<double>(const InteriorWatch<double> &, double);
template long double interior_next_radius<long double>(const InteriorWatch<long double> &, long double);
