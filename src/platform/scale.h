// Where the 640 x 480 screen stands in a window of any size, and which
// screen pixel a position in the window points at. Pure arithmetic, so that
// the window's drawing and the mouse use one mapping and tests need no window.
#pragma once

// A place in the window's real pixels (high-DPI drawables counted in their
// own pixels). The screen fills it as far as its 4:3 shape allows.
struct ScreenPlace {
    int x, y, width, height;  // the rectangle the screen is drawn into
    int upscale;              // whole-number scale of the crisp intermediate copy
    bool whole;               // the rectangle is that whole scale itself: no reduction
};

// The rectangle for a drawable of width x height pixels, centred, black
// only where the shape leaves room. When it is not a whole multiple of the
// screen, the screen is first scaled up by `upscale` (the smallest whole
// scale at least as large) and then smoothly reduced, so that pixel edges
// stay crisp and no column is doubled unevenly.
ScreenPlace place_screen(int width, int height);

// The screen pixel under a position of the drawable (real pixels, fractions
// allowed); false outside the rectangle.
bool screen_point_at(const ScreenPlace &place, double px, double py, int *x, int *y);
