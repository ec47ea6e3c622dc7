// The crosshair cursors: two full lines through a point of the picture,
// drawn over it without damage (the pixels beneath are saved and put back),
// the magnifier of the 17 x 17 pixels around the point and the readout of
// the point's iteration count, read back from the record pool.
#include "ui/crosshair.h"

#include <initializer_list>

#include "display/layout.h"
#include "display/panel.h"
#include "display/screen.h"
#include "engine/iterate.h"
#include "platform/platform.h"
#include "state/geometry.h"
#include "state/state.h"
#include "store/pool.h"
#include "store/records.h"
#include "ui/shown_picture.h"

// The pixel pointers are given the line-save buffers at start-up.
Crosshair work_cursor = {-1, -1, nullptr, nullptr, -1, 0};
Crosshair zoom_cursor = {-1, -1, nullptr, nullptr, -1, 0};

enum { MAGNIFIER_REACH = 8, SQUARE_X = 451, SQUARE_Y = 116, SQUARE_PITCH = 5 };
enum { READOUT_X = 420, READOUT_Y = 188 };
enum { SHOWN_NOTHING = -1, SHOWN_PROBE = -2 };
enum : int32_t { SWATCH_COUNT_LIMIT = 1000000 };

static const char damaged_message[] = "Error - Picture data damaged - Fatal.";

void draw_magnifier_frame(void) {
    const ScreenBox &row = MAGNIFIER_ROW_BAR;
    draw_box(row.x1, row.y1, row.x2, row.y2, colour_accent, colour_background);
    draw_box(MAGNIFIER_COLUMN_BAR.x1, MAGNIFIER_COLUMN_BAR.y1, MAGNIFIER_COLUMN_BAR.x2, MAGNIFIER_COLUMN_BAR.y2, colour_accent, colour_background);
    draw_line(row.x1, row.y1, row.x2, row.y1, colour_accent);
    draw_line(row.x1, row.y2, row.x2, row.y2, colour_accent);
    draw_box(READOUT_BOX.x1, READOUT_BOX.y1, READOUT_BOX.x2, READOUT_BOX.y2, colour_frame, 0);
}

uint8_t *line_save_buffers;

// Each crosshair line is 401 pixels; the buffers lie 500 bytes apart.
void point_line_save_buffers(void) {
    work_cursor.row_pixels = line_save_buffers;
    work_cursor.column_pixels = line_save_buffers + 500;
    zoom_cursor.row_pixels = line_save_buffers + 1000;
    zoom_cursor.column_pixels = line_save_buffers + 1500;
}

void crosshairs_reset(void) {
    for (Crosshair *cursor : {&work_cursor, &zoom_cursor}) {
        crosshair_reset(*cursor);
        cursor->shown_probe = 0;
    }
}

void crosshair_reset(Crosshair &cursor) {
    cursor.cursor_x = -1;
    cursor.cursor_y = -1;
    cursor.shown = SHOWN_NOTHING;
}

// The saved lines reach one pixel beyond the drawn ones, onto the frame.
static void restore_lines(const Crosshair &cursor) {
    if (cursor.cursor_x != -1) {
        int16_t column = static_cast<int16_t>(cursor.cursor_x + POINT_SCREEN_X);
        restore_pixels(column, POINT_SCREEN_Y, column, POINT_SCREEN_Y + PICTURE_POINTS - 1,
                       cursor.column_pixels);
    }
    if (cursor.cursor_y != -1) {
        int16_t row = static_cast<int16_t>(cursor.cursor_y + POINT_SCREEN_Y);
        restore_pixels(POINT_SCREEN_X, row, POINT_SCREEN_X + PICTURE_POINTS - 1, row, cursor.row_pixels);
    }
}

static void save_lines(Crosshair &cursor, int16_t x, int16_t y) {
    int16_t column = static_cast<int16_t>(x + POINT_SCREEN_X);
    int16_t row = static_cast<int16_t>(y + POINT_SCREEN_Y);
    save_pixels(column, POINT_SCREEN_Y, column, POINT_SCREEN_Y + PICTURE_POINTS - 1, cursor.column_pixels);
    save_pixels(POINT_SCREEN_X, row, POINT_SCREEN_X + PICTURE_POINTS - 1, row, cursor.row_pixels);
}

// Near the picture's left and bottom edges the magnifier reaches past the
// screen; what lies there is shown black rather than read.
static uint8_t screen_colour(int sx, int sy) {
    if (sx < 0 || sy < 0 || sx >= SCREEN_WIDTH || sy >= SCREEN_HEIGHT)
        return 0;
    return get_pixel(sx, sy);
}

static void magnify(int16_t x, int16_t y, int i, int j) {
    uint8_t c = screen_colour(x + POINT_SCREEN_X + i, y + POINT_SCREEN_Y + j);
    int16_t left = static_cast<int16_t>(SQUARE_X + SQUARE_PITCH * i);
    int16_t top = static_cast<int16_t>(SQUARE_Y + SQUARE_PITCH * j);
    draw_box(left, top, static_cast<int16_t>(left + 3), static_cast<int16_t>(top + 3), c, c);
}

static void draw_lines(int16_t x, int16_t y) {
    int16_t column = static_cast<int16_t>(x + POINT_SCREEN_X);
    int16_t row = static_cast<int16_t>(y + POINT_SCREEN_Y);
    draw_line(column, POINT_SCREEN_Y, column, POINT_SCREEN_Y + PICTURE_POINTS - 2, colour_accent);
    draw_line(POINT_SCREEN_X, row, POINT_SCREEN_X + PICTURE_POINTS - 2, row, colour_accent);
}

// The centre row and column are read before the lines are drawn over
// them, so the magnifier shows the picture under the lines.
static void draw_lines_and_magnifier(int16_t x, int16_t y) {
    for (int i = -MAGNIFIER_REACH; i <= MAGNIFIER_REACH; ++i)
        magnify(x, y, i, 0);
    for (int j = -MAGNIFIER_REACH; j <= MAGNIFIER_REACH; ++j)
        magnify(x, y, 0, j);
    draw_lines(x, y);
    for (int i = -MAGNIFIER_REACH; i <= MAGNIFIER_REACH; ++i)
        for (int j = -MAGNIFIER_REACH; j <= MAGNIFIER_REACH; ++j)
            if (i != 0 && j != 0)
                magnify(x, y, i, j);
}

// The count stored for point (x, y), found with one seek from the cell's
// index entry. false when the cell has no record, or its entry finds none.
bool stored_count(int16_t x, int16_t y, int16_t *count) {
    const int16_t i = static_cast<int16_t>(x / CELL_SIDE), j = static_cast<int16_t>(y / CELL_SIDE);
    if (CellIndex[i][j].block == -1)
        return false;
    int16_t words[COMPUTED_WORDS];
    const int16_t marker = read_cell_record(i, j, words);
    if (marker == RECORD_UNIFORM) {
        // Records carry their own corner; a disagreement with the index
        // means the picture data is damaged.
        if (words[0] != CELL_SIDE * i || words[1] != CELL_SIDE * j)
            fatal_error(damaged_message);
        *count = words[RECORD_FIRST_COUNT];
        return true;
    }
    if (marker != RECORD_COMPUTED)
        return false;
    *count = words[RECORD_FIRST_COUNT + (x % CELL_SIDE) * CELL_SIDE + (y % CELL_SIDE)];
    return true;
}

static void draw_swatch(uint8_t colour) {
    draw_box(READOUT_SWATCH.x1, READOUT_SWATCH.y1, READOUT_SWATCH.x2, READOUT_SWATCH.y2, colour, colour);
}

static void erase_readout(const Crosshair &cursor) {
    if (cursor.shown == SHOWN_NOTHING)
        return;
    if (cursor.shown == SHOWN_PROBE)
        draw_long_number(READOUT_X, READOUT_Y, cursor.shown_probe, 0);
    else
        draw_long_number(READOUT_X, READOUT_Y, cursor.shown, 0);
    draw_swatch(0);
}

// A point that did not escape is shown as the depth, in black.
static void show_count(Crosshair &cursor, int32_t count) {
    int32_t depth = shown_depth();
    int32_t shown = count;
    if (count == depth + 1 || count == 0)
        shown = depth;
    erase_readout(cursor);
    draw_long_number(READOUT_X, READOUT_Y, shown, colour_text);
    // A deep picture's count of seven digits or more reaches under the
    // swatch: the magnifier shows its colour instead.
    if (shown < SWATCH_COUNT_LIMIT)
        draw_swatch(static_cast<uint8_t>(colour_of_count(count, depth)));
    cursor.shown = shown;
}

// A cell without a record, or with a damaged one, has no count to show:
// the readout stays blank.
static void show_no_count(Crosshair &cursor) {
    erase_readout(cursor);
    draw_swatch(0);
    cursor.shown = SHOWN_NOTHING;
}

void crosshair_move(Crosshair &cursor, int16_t x, int16_t y) {
    restore_lines(cursor);
    save_lines(cursor, x, y);
    draw_lines_and_magnifier(x, y);
    cursor.cursor_x = x;
    cursor.cursor_y = y;
    // A negative count only comes from a damaged file (a record cut short
    // reads as -1): it is not shown, so that it can never be taken for the
    // readout's own "nothing shown" and be left on the screen.
    int32_t count = 0;
    if (shown_count(x, y, &count) && count >= 0)
        show_count(cursor, count);
    else
        show_no_count(cursor);
}

void crosshair_show_probe(Crosshair &cursor, int32_t value) {
    erase_readout(cursor);
    // The swatch is blanked first: a deep probe's seven digits reach into it.
    draw_swatch(0);
    draw_long_number(READOUT_X, READOUT_Y, value, colour_text);
    cursor.shown_probe = value;
    cursor.shown = SHOWN_PROBE;
}

void crosshair_erase(Crosshair &cursor) {
    restore_lines(cursor);
}
