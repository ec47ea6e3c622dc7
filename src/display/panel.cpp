// The information panel: the colour bar, the note line and the info box
// drawn once, the name fields and the two gauges that change with the
// picture in hand, and the number drawing every readout uses.
#include "display/panel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/layout.h"
#include "display/screen.h"
#include "display/text.h"
#include "state/state.h"

// The depth marker on the gauge: its row above the gauge's top (-1 while
// none was drawn) and the depth its label shows, so that the marker can be
// erased; written only by show_depth_marker and the reset.
static int16_t marker_row = -1;
static int32_t shown_depth = 0;
// Whether the resolution's text beside the gauge gives a deep picture's
// level in place of the 80-bit limit; written by show_level_text.
static bool deep_level_shown = false;

void panel_reset(void) {
    marker_row = -1;
    shown_depth = 0;
    deep_level_shown = false;
}

DepthMarker depth_marker_shown(void) { return {marker_row, shown_depth}; }

static const char note_label[] = "NOTE : ";

enum { FILE_NAME_Y = 272, ORIGIN_NAME_Y = 289, NAME_FIELD_X = 500 };
// The name fields end at x 630 (what clear_name_fields blanks): longer
// names are cut there rather than run over the box's border.
enum { NAME_FIELD_CHARS = 16 };
// The resolution bar stays inside its gauge, whose interior ends at x 498.
enum { RESOLUTION_MAX_UNITS = 20 };
enum { LEVEL_TEXT_X = 510 };
static const char max_text[] = "MAX = 1.0 E -19";
enum { MARKER_X1 = 580, MARKER_X2 = 619, GAUGE_TOP = 10, LABEL_LOWEST_ABOVE = 135 };

static void draw_colour_bar(void) {
    for (int i = 0; i <= 250; ++i)
        draw_box(620, static_cast<int16_t>(GAUGE_TOP + i), 639,
                 static_cast<int16_t>(GAUGE_TOP + i), static_cast<uint8_t>(i),
                 static_cast<uint8_t>(i));
}

void draw_note_line(const char *label, uint8_t fill) {
    draw_box(NOTE_LINE.x1, NOTE_LINE.y1, NOTE_LINE.x2, NOTE_LINE.y2, colour_frame, fill);
    draw_text(NOTE_LABEL_X, NOTE_Y, label, colour_accent);
}

void restore_note_line(void) { draw_note_line(note_label, 0); }

static void draw_info_box(void) {
    draw_box(INFO_BOX.x1, INFO_BOX.y1, INFO_BOX.x2, INFO_BOX.y2, colour_frame, 0);
    draw_text(415, FILE_NAME_Y, "Filename :", colour_label);
    draw_text(415, ORIGIN_NAME_Y, "Origin   :", colour_label);
    draw_text(415, 310, "Mathematical Resolution", colour_accent);
    draw_box(415, 325, 499, 331, colour_accent, colour_accent);
    draw_text(LEVEL_TEXT_X, 325, max_text, colour_text);
}

void draw_panel(void) {
    draw_colour_bar();
    restore_note_line();
    draw_info_box();
}

static void draw_name_field(int16_t y, const char *name, uint8_t colour) {
    char cut[NAME_FIELD_CHARS + 1];
    size_t length = strnlen(name, NAME_FIELD_CHARS);
    std::memcpy(cut, name, length);
    cut[length] = '\0';
    draw_text(NAME_FIELD_X, y, cut, colour);
}

void show_file_name(const char *name) { draw_name_field(FILE_NAME_Y, name, colour_text); }
void erase_file_name(const char *name) { draw_name_field(FILE_NAME_Y, name, 0); }
void show_origin_name(const char *name) { draw_name_field(ORIGIN_NAME_Y, name, colour_text); }
void erase_origin_name(const char *name) { draw_name_field(ORIGIN_NAME_Y, name, 0); }

void clear_name_fields(void) {
    draw_box(500, 267, 630, 300, 0, 0);
}

int16_t decimal_exponent(long double value) {
    char text[64];
    std::snprintf(text, sizeof text, "\n%.10LE", value);
    size_t length = std::strlen(text);
    // The exponent's last two digits; its sign and any third digit are not read.
    return static_cast<int16_t>(std::atoi(text + length - 2));
}

void show_resolution(int16_t n) {
    if (n < 0)
        n = 0;
    if (n > RESOLUTION_MAX_UNITS)
        n = RESOLUTION_MAX_UNITS;
    draw_box(415, 325, 499, 331, colour_accent, colour_accent);
    draw_box(416, 327, static_cast<int16_t>(416 + 4 * n), 329, colour_text, colour_text);
}

// The marker line and its label for marker_row and shown_depth.
static void draw_depth_marker(uint8_t colour) {
    int16_t row = static_cast<int16_t>(GAUGE_TOP + marker_row);
    draw_line(MARKER_X1, row, MARKER_X2, row, colour);
    int16_t label_y = static_cast<int16_t>(marker_row - 3);
    if (label_y < LABEL_LOWEST_ABOVE)
        label_y = static_cast<int16_t>(marker_row + 17);
    // A deep picture's depth of more than five digits ends at the bar
    // rather than run into it.
    int digits = std::snprintf(nullptr, 0, "%ld", static_cast<long>(shown_depth));
    int16_t label_x = digits > 5 ? static_cast<int16_t>(MARKER_X2 + 1 - 8 * digits) : int16_t{MARKER_X1};
    draw_long_number(label_x, label_y, shown_depth, colour);
}

void erase_depth_marker(void) {
    if (marker_row == -1)
        return;
    draw_depth_marker(colour_background);
}

void show_depth_marker(void) { show_depth_marker_of(picture_header.depth); }

void show_depth_marker_of(int32_t depth) {
    erase_depth_marker();
    if (depth < 0)
        return;
    shown_depth = depth;
    // A triangle of period 500 over the bar's 251 rows.
    bool climbing = (depth / 250) % 2 == 0;
    marker_row = static_cast<int16_t>(climbing ? depth % 250 : 250 - depth % 250);
    draw_depth_marker(colour_accent);
}

void draw_number(int16_t x, int16_t y, int16_t value, uint8_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", value);
    draw_text(x, y, text, colour);
}

void draw_long_number(int16_t x, int16_t y, int32_t value, uint8_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    draw_text(x, y, text, colour);
}

static bool ends_deep(const char *name, size_t length) {
    static const char deep[] = ".orxd";
    if (length < sizeof deep)
        return false;
    for (size_t i = 0; i < sizeof deep - 1; ++i)
        if ((name[length - 5 + i] | 0x20) != deep[i])
            return false;
    return true;
}

void shown_name(const char *name, size_t size, char *out) {
    size_t length = strnlen(name, size);
    // A deep picture's ".orxd" goes whole, as ".orx" does.
    size_t cut = ends_deep(name, length) ? 5 : 4;
    size_t kept = length > cut ? length - cut : 0;
    if (kept > PLATFORM_NAME_MAX - 1)
        kept = PLATFORM_NAME_MAX - 1;
    for (size_t i = 0; i < kept; ++i) {
        char c = name[i];
        out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    out[kept] = '\0';
}

void show_picture_info(const char *file_name) {
    char shown[PLATFORM_NAME_MAX];
    clear_name_fields();
    shown_name(file_name, PLATFORM_NAME_MAX, shown);
    show_file_name(shown);
    shown_name(picture_header.parent_name, NAME_SIZE, shown);
    show_origin_name(shown);
    show_level_text(decimal_exponent(picture_header.step), false);
    show_resolution(decimal_exponent(picture_header.step));
    show_depth_marker();
}

// The strip beside the gauge: the 80-bit limit, or a deep picture's own
// level, which no gauge of 19 units can show.
void show_level_text(long level, bool deep) {
    if (!deep && !deep_level_shown)
        return;
    draw_box(LEVEL_TEXT_X, 322, 633, 334, 0, 0);
    char text[32];
    if (deep)
        std::snprintf(text, sizeof text, "LEVEL %ld", level);
    draw_text(LEVEL_TEXT_X, 325, deep ? text : max_text, colour_text);
    deep_level_shown = deep;
}

void show_deep_picture_info(const char *file_name, const char *parent_name, long level, int32_t depth) {
    char shown[PLATFORM_NAME_MAX];
    clear_name_fields();
    shown_name(file_name, PLATFORM_NAME_MAX, shown);
    show_file_name(shown);
    shown_name(parent_name, PLATFORM_NAME_MAX, shown);
    show_origin_name(shown);
    show_level_text(level, true);
    show_resolution(static_cast<int16_t>(level > RESOLUTION_MAX_UNITS ? long{RESOLUTION_MAX_UNITS} : level));
    show_depth_marker_of(depth);
}
