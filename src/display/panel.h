// The information panel: colour bar, note line, info box with the name
// fields and the resolution gauge, the depth gauge, and number drawing.
#pragma once

#include <cstddef>
#include <cstdint>

// No marker and no depth shown, as in a fresh process.
void panel_reset(void);
// For the tests: the depth marker's row on the gauge (-1 while none was
// drawn) and the depth its label shows.
struct DepthMarker {
    int16_t row;
    int32_t depth;
};
DepthMarker depth_marker_shown(void);

void draw_panel(void);
// The note line framed and filled, with label at its left in the accent
// colour: the "NOTE : " line, an input prompt or the fatal message.
void draw_note_line(const char *label, uint8_t fill);
// The empty note line with its "NOTE : " label.
void restore_note_line(void);
void show_file_name(const char *name);
void erase_file_name(const char *name);
void show_origin_name(const char *name);
void erase_origin_name(const char *name);
void clear_name_fields(void);
int16_t decimal_exponent(long double value);
void show_resolution(int16_t n);
void show_depth_marker(void);
// The same for any depth, a deep picture's up to 10,000,000 too.
void show_depth_marker_of(int32_t depth);
void erase_depth_marker(void);
void draw_number(int16_t x, int16_t y, int16_t value, uint8_t colour);
void draw_long_number(int16_t x, int16_t y, int32_t value, uint8_t colour);

// A file name as the panel and the file list show it: without its last four
// characters (empty when shorter), in capital letters. At most size bytes of
// name are read (it need not be terminated within them); out has room for
// PLATFORM_NAME_MAX bytes.
void shown_name(const char *name, size_t size, char *out);
// The info box for the current header: clear_name_fields, the shown file
// name, the shown parent_name, the resolution gauge and the depth marker.
void show_picture_info(const char *file_name);
// Beside the gauge: "MAX = 1.0 E -19" for an .orx picture (drawn again
// only after a deep level stood there), "LEVEL N" for a deep one.
void show_level_text(long level, bool deep);
// The info box for a deep picture: its name, its parent's, its level (the
// gauge full past 20) and its depth.
void show_deep_picture_info(const char *file_name, const char *parent_name, long level, int32_t depth);
