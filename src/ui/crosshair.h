// The crosshair cursor over the picture, the magnifier of the 17 x 17 pixels
// around it and the iteration-count readout from the record pool.
#pragma once

#include <cstdint>

struct Crosshair {
    int16_t cursor_x;        // -1 when no line of this cursor is on screen
    int16_t cursor_y;
    uint8_t *column_pixels;  // 401 pixels under the vertical line
    uint8_t *row_pixels;     // 401 pixels under the horizontal line
    int32_t shown;           // -1 nothing, -2 a probe value, else the count shown
    int32_t shown_probe;
};

// The pixels under the crosshairs: four 500-byte buffers in one block of
// LINE_SAVE_BYTES, allocated at start-up and handed out by
// point_line_save_buffers.
enum { LINE_SAVE_BYTES = 3000 };
extern uint8_t *line_save_buffers;

// The crosshair of work mode and the zoom square's far corner. Written only
// through the crosshair calls below: work_cursor by work mode (and the trace
// of origins), zoom_cursor by the zoom dialogue's sizing.
extern Crosshair work_cursor;
extern Crosshair zoom_cursor;

// The work cursor's lines at offsets 0 and 500 of line_save_buffers, the
// zoom cursor's at 1,000 and 1,500.
void point_line_save_buffers(void);
// Both cursors with no line on screen and nothing shown.
void crosshairs_reset(void);

void draw_magnifier_frame(void);
void crosshair_reset(Crosshair &cursor);
void crosshair_move(Crosshair &cursor, int16_t x, int16_t y);
// What the readout finds for point (x, y) in the pool: false when its cell
// has no record; a record that is not its cell's ends the program.
bool stored_count(int16_t x, int16_t y, int16_t *count);
void crosshair_show_probe(Crosshair &cursor, int32_t value);
void crosshair_erase(Crosshair &cursor);
