// The nucleus search of N: the square about the crosshair as exact
// decimals from the shown picture, the search on the calling thread with
// the window kept alive, and the answer placed on the picture's grid.
#include "ui/nucleus_aim.h"

#include <string>

#include "deep/grid_point.h"
#include "deep/nucleus.h"
#include "platform/platform.h"
#include "state/geometry.h"
#include "ui/crosshair.h"
#include "ui/shown_picture.h"
#include "ui/status.h"

namespace {

enum : long { PERIOD_LEAST = 100, PERIOD_MOST = 100000 };

void keep_alive(long, long) { platform_keep_alive(); }

std::string found_text(const Nucleus &n, bool inside, int x, int y) {
    std::string text = "nucleus of period " + std::to_string(n.period) + ", size " + n.size;
    if (inside)
        return text + ", at " + std::to_string(x) + ", " + std::to_string(y) +
               ": D or SET TOP LEFT CORNER zooms towards it";
    return text + ": it lies outside the picture";
}

// A search of the square, with the window kept alive.
NucleusQuery query_of(const DeepSquare &about) {
    NucleusQuery query;
    query.re = about.re;
    query.im = about.im;
    query.span = about.span;
    query.progress = keep_alive;
    // A minibrot worth aiming at shows at the picture's depth: its period
    // is below it. The search goes no further, so that it stays short.
    long depth = shown_depth();
    query.max_period = depth < PERIOD_LEAST ? PERIOD_LEAST : depth > PERIOD_MOST ? PERIOD_MOST : depth;
    return query;
}

// The square of `side` points centred on (x, y).
NucleusQuery query_about(int16_t x, int16_t y, int side) {
    DeepSquare about;
    shown_child_square(x - side / 2, y - side / 2, side, shown_depth(), PICTURE_POINTS, about);
    return query_of(about);
}

// The whole picture shown: a square about a crosshair near its edge would
// leave out the far side of the picture, where the minibrot may be.
NucleusQuery query_of_picture() {
    DeepSquare whole;
    shown_square(whole);
    return query_of(whole);
}

}  // namespace

bool aim_at_nucleus(int16_t *x, int16_t *y) {
    status_nucleus("looking for the nucleus of lowest period about the crosshair ...");
    Nucleus nucleus;
    std::string why;
    // Zoomed into a minibrot, the square about the crosshair may lie inside
    // it, or hold no nucleus of its own: the whole picture is tried next.
    if (find_nucleus(query_about(*x, *y, NUCLEUS_SQUARE_SIDE), nucleus, why) != NUCLEUS_FOUND &&
        find_nucleus(query_of_picture(), nucleus, why) != NUCLEUS_FOUND) {
        status_nucleus("no nucleus found about the crosshair nor in the whole picture: " + why);
        return true;
    }
    DeepSquare whole;
    shown_square(whole);
    int nx = 0, ny = 0;
    bool inside = grid_point_nearest(whole, PICTURE_POINTS, nucleus.re, nucleus.im, nx, ny) &&
                  nx <= LAST_POINT && ny <= LAST_POINT;
    if (inside) {
        *x = static_cast<int16_t>(nx);
        *y = static_cast<int16_t>(ny);
        crosshair_move(work_cursor, *x, *y);
    }
    status_nucleus(found_text(nucleus, inside, nx, ny));
    return true;
}
