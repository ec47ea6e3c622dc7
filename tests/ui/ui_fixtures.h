// Shared helpers of the user-interaction tests: pictures made the program's
// own way and saved in the current folder, and an exact check of a text on
// the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "support/harness.h"

// The program after start-up, just before the file menu.
class StartedTest : public OrxTest {
  protected:
    void SetUp() override;
};

// The overview computed into the shared header, pool, cell index and
// screen, and saved as all.orx; current_name is "ALL.orx".
void compute_overview_file(void);

// The bytes of the overview's file, computed once per process. The first
// call computes the overview into the shared state and the screen (make it
// before drawing what a test looks at) and leaves no all.orx behind.
const std::vector<uint8_t> &overview_file_bytes(void);

// The overview's file under another name, with depth and parent_name
// changed in its header so that each copy shows its own info box.
void write_picture_copy(const char *name, int16_t depth, const char *parent);

// A picture zoomed from the current one: the square of side `size` points
// at (x0, y0), the depth, parent_name := current_name; computed, saved as
// name, and current_name := name.
void compute_child_file(const char *name, int16_t x0, int16_t y0, int16_t size,
                        int16_t depth);

// Whether the rectangle (x1, y1)-(x2, y2) shows exactly text drawn at
// (x, y) in colour on background and nothing else (an empty text: only the
// background). The screen is left as it was.
bool area_shows_text(int x1, int y1, int x2, int y2, int16_t x, int16_t y, const char *text,
                     uint8_t colour, uint8_t background);
// The same over the cells of a text that is not empty.
bool shows_text(int16_t x, int16_t y, const char *text, uint8_t colour, uint8_t background);
