// The status line in the window's title: what each screen tells the user
// about the folder, the picture, the point under the crosshair, the zoom
// square, a running computation and the screens it is in. Every status
// ends with "F1: keys"; in an empty folder it comes first.
#pragma once

#include <cstdint>
#include <string>

#include "engine/compute.h"
#include "platform/platform.h"
#include "ui/remake.h"

// The shortest decimal text that reads back to the same 80-bit value.
std::string shortest_decimal(long double value);
// The decimal places that tell points `spacing` apart, and one more: the
// first place at which neighbouring points differ, plus one.
int places_for_spacing(long double spacing);
// value rounded to places_for_spacing(spacing) places: reading it back lands
// within a twentieth of the spacing of the value. The shortest exact
// decimal where no rounding applies (a spacing of 0, a huge value).
std::string point_decimal(long double value, long double spacing);

void status_file_menu(int16_t pictures);
// "Are you sure ? (Y/N)" for the file `name`, which `children` pictures of
// the folder name as their parent.
void status_delete(const char *name, int16_t children);
// The picture worked on and the point (x, y) under the crosshair, rounded
// to the spacing, and the spacing to three digits.
void status_work_mode(int16_t x, int16_t y);
// Ctrl+C put the line on the clipboard; says whether it remakes the picture.
void status_copied(const std::string &line, RemakeKind kind);
// The zoom square of side `size` points on the current picture; Enter takes
// no square of fewer than `least` points.
void status_zoom_square(int16_t size, int16_t least);
// The dialogue after the square: the name field, the depth field of the
// picture named `current_name`, the question whether to replace the picture
// of that name, and the question whether to compute it.
void status_name_field(void);
void status_depth_field(void);
void status_deep_depth_field(void);
void status_replace(void);
void status_begin(void);
// Colour cycling runs, or waits for Tab.
void status_cycling(bool paused);
// The dipstick iterates the point (x, y) up to limit times.
void status_dipstick(int16_t x, int16_t y, int32_t limit);
// The pictures a trace has walked, the one shown first ("ALL < SEA1"), and
// whether the one shown has a parent to go on to.
void status_trace(const std::string &trail, bool has_parent);
// A trace stops: the parent file of `child` cannot be read.
void status_trace_failed(const char *child, const char *parent_file);
// The interrupt menu opens: the progress stops being updated and the status
// says the computation waits. Returns the ticker to put back on closing
// (nullptr outside a computation).
Ticker pause_progress(void);

// A deep picture named `name` is computed: its progress as a share of the
// whole computation, 0 ... 1, with the time elapsed and left in the title.
void status_deep_begin(const char *name, bool interruptible);
void status_deep_progress(double done, double seconds_left);
void status_deep_end(void);
// At the end stop: the note's key wait, and that D goes on.
void status_end_stop(void);
// A deep zoom cannot go deeper: the points would be too close.
void status_deep_end_reached(void);
// A deep picture was refused (damaged, of another grid): why.
void status_refused(const std::string &why);
// N: the nucleus found (period and size) or why none was.
void status_nucleus(const std::string &text);
// Back to the state of a fresh program: no computation under way.
void status_reset(void);

// compute_picture with the progress in the status line: the cells finished
// of 1,600, the time elapsed, once it can be told the time left, and with
// `interruptible` how to interrupt.
ComputeResult compute_with_progress(bool interruptible);
