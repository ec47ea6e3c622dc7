// The status line in the window's title: what each screen tells the user
// about the folder, the picture, the point under the crosshair, the zoom
// square and a running computation.
#pragma once

#include <cstdint>
#include <string>

#include "engine/compute.h"
#include "platform/platform.h"

// The shortest decimal text that reads back to the same 80-bit value.
std::string shortest_decimal(long double value);

void status_file_menu(int16_t pictures);
// The picture worked on and the point (x, y) under the crosshair.
void status_work_mode(int16_t x, int16_t y);
// The zoom square of side `size` points on the current picture.
void status_zoom_square(int16_t size);
// The picture a trace shows.
void status_trace(void);
// The interrupt menu opens: the progress stops being updated and the status
// says the computation waits. Returns the ticker to put back on closing
// (nullptr outside a computation).
Ticker pause_progress(void);

// Back to the state of a fresh program: no computation under way.
void status_reset(void);

// compute_picture with the progress in the status line: the cells finished
// of 1,600 and the time elapsed, and with `interruptible` how to interrupt.
ComputeResult compute_with_progress(bool interruptible);
