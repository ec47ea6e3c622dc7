// The picture work mode shows, whichever kind it is: an .orx picture (its
// header in picture_header, its records in the pool) or a deep picture (its
// .orxd file held here). Work mode, the readout, the panel, the title, the
// trace and the zooms ask these questions and never which kind answers.
#pragma once

#include <cstdint>
#include <string>

#include "deep/deep.h"
#include "store/deep_file.h"

// The .orx picture now in picture_header and the pool (loaded or just
// computed) is the one shown.
void show_orx_picture(void);
// The deep picture just computed or read is the one shown, under the file
// name `name` (also current_name); it is drawn.
void show_deep_picture(DeepFile &&file, const char *name);
// Loads and draws the picture of either kind under its file name, which
// becomes current_name. False, with a sentence in why, for a deep file that
// is refused (damaged, unreadable): nothing shown changes. An .orx file that
// cannot be read ends the program as it always has.
bool load_shown_picture(const char *name, std::string &why);
// The same for the parent during a trace: false when it cannot be opened
// or is refused, and nothing changes.
bool load_shown_parent(const char *name);
// Draws the shown picture again from what is held (after a trace step the
// parent, on Space the picture itself).
void redraw_shown_picture(void);
// After a cancelled zoom: the shown picture's own values again. False when
// its file can no longer be read.
bool reread_shown_picture(void);
// Reads a deep file the window can show (its grid is the window's 401
// points): false, with a sentence in why, for one refused.
bool read_window_deep_file(const char *name, DeepFile &file, std::string &why);
// For the tests and the reset: an .orx picture shown, no deep picture held.
void shown_picture_reset(void);

// Whether the shown picture is a deep one: a zoom from it is deep too.
bool shown_is_deep(void);
// The count of point (x, y) as stored: false where there is none.
bool shown_count(int16_t x, int16_t y, int32_t *count);
int32_t shown_depth(void);
// The parent's file name; empty for a picture without one.
std::string shown_parent(void);
// The square the picture was zoomed from, in its parent's points.
void shown_origin(int *x0, int *y0, int *side);
// The resolution level: the spacing's decimal exponent, without its sign
// (3 for 6.25e-03, 1003 for 2.5e-1003).
long shown_level(void);
// The spacing to three digits.
std::string shown_spacing(void);
// Point (x, y) as "RE + IMi", rounded to the spacing; a deep point too long
// for the title as its picture's centre plus the offset (ui/point_text.h).
std::string shown_point_text(int16_t x, int16_t y);
// The square of `side` points with top-left point (x0, y0), exact, as a deep
// square for a grid of `size` points at `depth`.
void shown_child_square(int x0, int y0, int side, int32_t depth, int size, DeepSquare &square);
// The whole picture as a deep square (centre, span = 400 spacings).
void shown_square(DeepSquare &square);
// A deep picture's smooth values, one per point row by row (nullptr for an
// .orx picture or a deep one without them).
const float *shown_smooth_values(void);
// The shown deep picture's file as held (for its colouring and the tests).
const DeepFile &shown_deep_file(void);
// Keeps the colouring the picture is shown in with its deep file.
void set_shown_colouring(bool smooth, double density, double offset);

// The panel's info box for the shown picture: name, parent, resolution and
// depth.
void show_shown_info(void);
// The info box for a deep picture's file read for the file menu.
void show_deep_info(const char *file_name, const DeepFile &head);
