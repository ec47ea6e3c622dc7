// Points proven never to escape, so that an orbit caught by an attracting
// cycle ends at depth + 1 as soon as that is proven instead of being
// iterated to the depth. The proof is a disk: at a step where the orbit
// comes back near a cycle of period p (a new smallest |W|, the period the
// step's number), a disk D of centre W and radius r0 is iterated p steps
// along the orbit, its radius growing as the image of every point of it
// may (r -> r (2 |W| + r) + the step's rounding charge, the charge the
// orbit's error bound takes); when the image disk after p steps lies inside
// D and no disk on the way reaches |w| = 2, f^p maps D into itself and the
// orbit, which is inside D, never escapes. The watch keeps its own bound of
// the orbit's error by the same recurrence from the first step (second
// order included, rebasing charged relative to the sizes summed), so that
// the proof rests on nothing but the charges of each step
// (docs/deep_numerics.md, "Interior points").
//
// An orbit keeps an InteriorWatch, calls interior_at at each step's W and
// interior_step with the step's charges; a watch that is lost (its bound
// reached |w| = 2) proves nothing more. The fine pass and a point's own
// MPFR orbit watch; of the cheaper arithmetics, whose steps cost about what
// the watch does, only the 80-bit pass, and only where the square's
// reference never escapes (deep/first_pass.cpp).
#pragma once

#include <cmath>
#include <limits>

#include "deep/wide.h"

// The distance of the 80-bit W the watch reads from the value its bound
// follows: 2^-64 of |W| a part, twice (docs/deep_numerics.md, "Interior
// points").
inline constexpr long double INTERIOR_ROOM_80 = 0x1p-61L;
// The radius's own roundings over a period (positive terms only, at most
// 2^30 steps of four operations).
inline constexpr long double INTERIOR_RADIUS_ROOM = 0x1p-20L;
// |W| from the square root of a square sum of the high parts: this much
// more covers the roundings of the sum and the root.
inline constexpr long double INTERIOR_SIZE_ROOM = 0x1p-50L;

template <class T>
inline T interior_size(T w2) {
    return std::sqrt(w2) * static_cast<T>(1 + INTERIOR_SIZE_ROOM);
}

template <class T>
struct InteriorWatch {
    T bound = 0;         // of the orbit's error, from the first step
    bool lost = false;
    T smallest = std::numeric_limits<T>::infinity();  // |W| since step 1
    long candidate = 0;  // the step of the smallest |W|: the period tried next
    long start = -1;     // the step the disk is at; -1: none
    long period = 0;     // of the disk iterated now
    bool active = false; // the disk's image has stayed inside |w| < 2
    Pair<T> start_re{0, 0}, start_im{0, 0};  // the disk's centre
    T r0 = 0;            // its radius
    T radius = 0;        // of its image now
    T growth = 1;        // the product of the growth factors so far
    T gained = 0;        // what the charges alone made of the radius
    T next = 0;          // the radius to try next; 0: from the bound
    // The largest radius whose disk shrank (growth below 1) and the
    // smallest that did not, at this period.
    T shrank = 0, grew = std::numeric_limits<T>::infinity();
};

// Whether passes look for interior points (ORX_DEEP_INTERIOR=0: not).
bool interior_in_use();

// A disk begins at step n with centre (w_re, w_im), room as interior_at's.
template <class T>
void interior_begin(InteriorWatch<T> &w, long n, Pair<T> w_re, Pair<T> w_im, T room);

// An attempt came round (d: the distance of the image's centre from the
// disk's, with room) or left |w| < 2 (d < 0): the radius to try next.
template <class T>
T interior_next_radius(InteriorWatch<T> &w, T d);

// At step n's W = (w_re, w_im) of size w_size (interior_size of the square
// sum of the parts read), its distance from the value the bound follows at
// most room: true when the orbit is proven never to escape.
template <class T>
inline bool interior_at(InteriorWatch<T> &w, long n, Pair<T> w_re, Pair<T> w_im, T w_size, T room) {
    if (!(w_size + room + w.bound < 2)) {
        w.lost = true;
        return false;
    }
    if (w.start >= 0 && n >= w.start + w.period) {
        if (w.active) {
            T d_re = (w_re.hi - w.start_re.hi) + (w_re.lo - w.start_re.lo);
            T d_im = (w_im.hi - w.start_im.hi) + (w_im.lo - w.start_im.lo);
            T lows = std::fabs(w_re.lo) + std::fabs(w_im.lo) + std::fabs(w.start_re.lo) + std::fabs(w.start_im.lo);
            T d = (std::fabs(d_re) + std::fabs(d_im) + lows) * static_cast<T>(1 + 0x1p-50L) + room;
            if (d + w.radius * static_cast<T>(1 + INTERIOR_RADIUS_ROOM) <= w.r0)
                return true;
            w.next = interior_next_radius(w, d);
        }
        interior_begin(w, n, w_re, w_im, room);
    } else if (w.active && !(w_size + room + w.radius < 2)) {
        w.active = false;
        w.next = interior_next_radius(w, static_cast<T>(-1));
    }
    if (n > 0 && w_size < w.smallest) {
        // A new period, unless the orbit only came round its candidate's
        // cycle again a little nearer; begun at once when far nearer.
        bool nearer = w_size < w.smallest / 2;
        w.smallest = w_size;
        if (nearer || w.candidate == 0 || n % w.candidate != 0) {
            w.candidate = n;
            if (nearer || w.start < 0)
                interior_begin(w, n, w_re, w_im, room);
        }
    }
    return false;
}

// The step from W (of size w_size, room as above) to the next: rebase
// is what rebasing before the step costs (0 without), charge what the
// step's own roundings and c's error do (the orbit's bound's charge).
template <class T>
inline void interior_step(InteriorWatch<T> &w, T w_size, T room, T rebase, T charge) {
    T g = 2 * (w_size + room) + w.bound + rebase;
    w.bound = (w.bound + rebase) * g + charge;
    if (!w.active)
        return;
    g = 2 * (w_size + room) + w.radius + rebase;
    w.radius = (w.radius + rebase) * g + charge;
    w.gained = (w.gained + rebase) * g + charge;
    w.growth *= g;
}
