// The zoom dialogue: the user sizes a square from the work cursor's point,
// names the child picture and gives its depth; the child is then computed
// with the interrupt menu on Print Screen and saved as the current picture.
#include "ui/zoom.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "deep/deep.h"
#include "display/palette.h"
#include "display/panel.h"
#include "display/smooth_colour.h"
#include "display/screen.h"
#include "display/text.h"
#include "engine/compute.h"
#include "engine/region.h"
#include "platform/platform.h"
#include "state/geometry.h"
#include "state/names.h"
#include "state/state.h"
#include "store/deep_chain.h"
#include "store/deep_file.h"
#include "store/picture_file.h"
#include "ui/crosshair.h"
#include "ui/deep_compute.h"
#include "ui/shown_picture.h"
#include "ui/smooth_view.h"
#include "ui/interrupt_menu.h"
#include "ui/key_help.h"
#include "ui/menu.h"
#include "ui/mouse.h"
#include "ui/status.h"
#include "ui/work_mode.h"

namespace {

const char *const size_items[1] = {"SET SIZE            "};
const char begin_question[] = "Begin process ? (Y/N)";
const char interrupt_hint[] = "Press <PRINT-SCREEN> to interrupt";
const char picture_extension[] = ".orx";
const char deep_extension[] = ".orxd";
// A deep picture's name keeps room for its longer extension in current_name.
enum { DEEP_NAME_CHARS = NAME_SIZE - 1 - (sizeof deep_extension - 1) };
static_assert(DEEP_NAME_CHARS == 14, "a deep name and .orxd fill current_name");
const char deep_failed_prefix[] = "Can't compute: ";
const char write_failed_message[] = "Can't save the deep picture.";

// A typed depth past the largest: the field refuses it and asks again.
enum : int16_t { DEPTH_TOO_LARGE = PICTURE_DEPTH_MAX + 10 };
enum { GLYPH_WIDTH = 8 };

void start_sizing(int16_t x0, int16_t y0) {
    clear_menu_area();
    draw_picture_frame();
    show_note(work_prompt, colour_text);
    draw_menu(size_items, 1);
    draw_menu_item(0, size_items[0], true);
    draw_magnifier_frame();
    crosshair_reset(zoom_cursor);
    crosshair_move(zoom_cursor, x0, y0);
}

// The square grows and shrinks along its diagonal only; a 20-point step that
// would cross point 399 is refused rather than shortened.
int16_t shrink(int16_t size) {
    return size > jump_step() ? static_cast<int16_t>(size - jump_step()) : 0;
}

int16_t grow(int16_t far_corner, int16_t size) {
    return far_corner + jump_step() > LAST_POINT ? size : static_cast<int16_t>(size + jump_step());
}

// The corner's coordinate that reaches point 399 first.
int16_t leading_coordinate(int16_t x0, int16_t y0) { return x0 > y0 ? x0 : y0; }

// One arrow key's step of the square (Up and Left shrink, Down and Right
// grow); false for any other key.
bool step_square(int key, int16_t x0, int16_t y0, int16_t *size) {
    int16_t corner = leading_coordinate(x0, y0);
    switch (key) {
    case KEY_UP:
    case KEY_LEFT:
        if (*size == 0)
            return true;
        *size = shrink(*size);
        break;
    case KEY_DOWN:
    case KEY_RIGHT:
        if (corner + *size == LAST_POINT)
            return true;
        *size = grow(static_cast<int16_t>(corner + *size), *size);
        break;
    default:
        return false;
    }
    crosshair_move(zoom_cursor, x0 + *size, y0 + *size);
    return true;
}

// The side whose far corner lies nearest to the clicked point: the click
// projected onto the diagonal, kept inside the picture.
int16_t size_towards(int16_t x0, int16_t y0, int16_t px, int16_t py) {
    int16_t corner = leading_coordinate(x0, y0);
    int along = px - x0 + py - y0;
    int side = along <= 0 ? 0 : (along + 1) / 2;
    return static_cast<int16_t>(side > LAST_POINT - corner ? LAST_POINT - corner : side);
}

// The wheel steps as the arrows do, a notch a step; a click sets the far
// corner. A double click accepts as Enter wherever it lands, on the panel or
// off the screen too, and leaves the corner where its first click put it.
int sizing_mouse(int16_t x0, int16_t y0, int16_t *size) {
    MouseEvent event = last_mouse_event();
    if (event.kind == MOUSE_DOUBLE_CLICK)
        return KEY_ENTER;
    if (event.kind == MOUSE_WHEEL) {
        int notches = event.wheel < 0 ? -event.wheel : event.wheel;
        for (int i = 0; i < notches; ++i)
            step_square(event.wheel > 0 ? KEY_DOWN : KEY_UP, x0, y0, size);
        return -1;
    }
    int16_t px, py;
    if (!mouse_picture_point(event, &px, &py))
        return -1;
    *size = size_towards(x0, y0, px, py);
    crosshair_move(zoom_cursor, x0 + *size, y0 + *size);
    return -1;
}

// The sizing loop: the side of the accepted square, or -1 for Esc. Enter
// on a square smaller than `least` is not taken.
int16_t size_square(int16_t x0, int16_t y0, int16_t least) {
    int16_t size = 0;
    for (;;) {
        status_zoom_square(size, least);
        use_help(HELP_ZOOM_SIZING);
        int key = read_input();
        if (key == INPUT_MOUSE)
            key = sizing_mouse(x0, y0, &size);
        if (step_square(key, x0, y0, &size))
            continue;
        switch (key) {
        case KEY_INSERT:
            toggle_jump_mode();
            break;
        case KEY_ESC:
            return -1;
        case KEY_ENTER:
            if (size >= least)
                return size;
            break;
        default:
            break;
        }
    }
}

// The sizing of either dialogue from its start: the side accepted, or -1
// after Esc, with the square's cursor erased.
int16_t sized_square(int16_t x0, int16_t y0, int16_t least) {
    start_sizing(x0, y0);
    int16_t size = size_square(x0, y0, least);
    if (size < 0)
        crosshair_erase(zoom_cursor);
    return size;
}

void erase_shown_names(void) {
    char shown[PLATFORM_NAME_MAX];
    shown_name(current_name, NAME_SIZE, shown);
    erase_file_name(shown);
    shown_name(shown_parent().c_str(), PLATFORM_NAME_MAX, shown);
    erase_origin_name(shown);
}

// The child's region and origin, with the current picture as its parent.
void make_child_header(int16_t x0, int16_t y0, int16_t size) {
    erase_shown_names();
    begin_child_picture(x0, y0, size, current_name);
    char shown[PLATFORM_NAME_MAX];
    shown_name(picture_header.parent_name, NAME_SIZE, shown);
    show_origin_name(shown);
    show_resolution(decimal_exponent(picture_header.step));
}

void show_input_line(const char *label) { draw_note_line(label, colour_label); }

typedef bool (*FieldFilter)(int key, int16_t count);

bool takes_name_character(int key, int16_t count) { return typed_name_takes(key, count); }

bool takes_digit(int key, int16_t) { return key >= '0' && key <= '9'; }

// A question on the note line, answered by one key: Y or y is yes.
bool answer_is_yes(const char *question) {
    show_note(question, colour_text);
    int key = read_key();
    erase_note(question);
    return key == 'Y' || key == 'y';
}

// A name in use is replaced only when the user says so, on the note line.
bool confirm_replace(const char *typed) {
    char question[FIELD_SIZE + 32];
    std::snprintf(question, sizeof question, "%s exists. Replace ? (Y/N)", typed);
    restore_note_line();
    status_replace();
    return answer_is_yes(question);
}

bool is_current_name(const char *name) {
    return strcasecmp(current_name, name) == 0 || files_same(current_name, name);
}

// The child takes the name of the picture zoomed from or of a picture that
// one traces back to (of either kind), or the name where that trace stops
// (a parent deleted, damaged or unreadable): the trace would come round
// through the child to itself for ever.
bool names_an_ancestor(const char parent[NAME_SIZE]) {
    if (is_current_name(parent))
        return true;
    static DeepChain chain;
    read_deep_chain(parent, chain);
    for (const DeepChainLink &link : chain.links)
        if (is_current_name(link.name.c_str()))
            return true;
    return chain.end != CHAIN_COMPLETE && !chain.end_name.empty() && is_current_name(chain.end_name.c_str());
}

// The picture zoomed from and its ancestors can never be replaced by the
// child. Any other picture of that name would lose the children that trace
// back to it, so the user is asked first.
bool name_may_be_used(const char *typed, const char parent[NAME_SIZE]) {
    if (names_an_ancestor(parent))
        return false;
    return !file_exists(current_name) || confirm_replace(typed);
}

int16_t edit_field(int16_t x, int16_t y, char text[FIELD_SIZE], FieldFilter takes, int16_t room);

// The child's file name into current_name, with the extension of its kind;
// false when none was typed. A refused name, or one the user will not
// replace, asks again.
bool ask_file_name(const char parent[NAME_SIZE], const char *extension, int16_t room) {
    char typed[FIELD_SIZE];
    do {
        use_help(HELP_NAME_FIELD);
        status_name_field();
        show_input_line("FILENAME : ");
        edit_field(90, 60, typed, takes_name_character, room);
        if (typed[0] == 0) {
            current_name[0] = 0;
            return false;
        }
        std::snprintf(current_name, NAME_SIZE, "%s%s", typed, extension);
    } while (!name_may_be_used(typed, parent));
    char shown[PLATFORM_NAME_MAX];
    shown_name(current_name, NAME_SIZE, shown);
    show_file_name(shown);
    return true;
}

// The depth cannot be cancelled: the prompt repeats until it is in range.
void ask_depth(void) {
    use_help(HELP_DEPTH_FIELD);
    status_depth_field();
    do {
        show_input_line("DEPTH (1 .. 32,000) : ");
        picture_header.depth = number_field(180, 60);
    } while (picture_header.depth < 1 || picture_header.depth > PICTURE_DEPTH_MAX);
    show_depth_marker();
}

bool confirm_begin(void) {
    status_begin();
    return answer_is_yes(begin_question);
}

// The header keeps the child's values; work mode reads the parent's again.
ZoomResult cancel_after_enter(const char saved_name[NAME_SIZE]) {
    clear_name_fields();
    crosshair_erase(zoom_cursor);
    restore_note_line();
    std::memcpy(current_name, saved_name, NAME_SIZE);
    return ZOOM_CANCELLED;
}

// The interrupt menu answers Print Screen only while the child is computed.
// Saving after a completed computation only: a name in use is replaced by
// a whole picture or not at all.
ZoomResult compute_child(void) {
    clear_work_area(true);
    show_note(interrupt_hint, colour_text);
    clear_menu_area();
    set_print_screen_handler(interrupt_menu);
    use_help(HELP_COMPUTING);
    ComputeResult stopped = compute_with_progress(true);
    set_print_screen_handler(saved_print_screen_vector);
    if (stopped == COMPUTE_STOPPED) {
        erase_note(interrupt_hint);
        return ZOOM_ABANDONED;
    }
    save_picture(current_name);
    erase_note(interrupt_hint);
    return ZOOM_NEW_PICTURE;
}

// The line editor of both fields: typed characters in colour 0 on the input
// line, Backspace, and Enter or the 0 of an extended key to end (its scan
// code stays for whoever reads next). A character beyond the room (fifteen,
// fourteen for a deep picture's name) is ignored. Returns the length of the
// terminated text.
int16_t edit_field(int16_t x, int16_t y, char text[FIELD_SIZE], FieldFilter takes, int16_t room) {
    draw_text(x, y, "", 0);
    int16_t count = 0;
    for (int key = read_key(); key != KEY_ENTER && key != 0; key = read_key()) {
        if (takes(key, count)) {
            if (count == room)
                continue;
            char typed[2] = {static_cast<char>(key), 0};
            draw_text(text_next_x, text_next_y, typed, 0);
            text[count++] = static_cast<char>(key);
        } else if (key == KEY_BACKSPACE && count > 0) {
            int16_t back = static_cast<int16_t>(text_next_x - GLYPH_WIDTH);
            char removed[2] = {text[--count], 0};
            draw_text(back, text_next_y, removed, colour_label);
            draw_text(back, text_next_y, "", colour_label);
        }
    }
    text[count] = 0;
    return count;
}

// ---- a deep child ------------------------------------------------------------

// The deep depth, 1 ... 10,000,000; asked again until it is in range.
int32_t ask_deep_depth(void) {
    use_help(HELP_DEPTH_FIELD);
    status_deep_depth_field();
    for (;;) {
        show_input_line("DEPTH (1 .. 10,000,000) : ");
        char digits[FIELD_SIZE];
        edit_field(220, 60, digits, takes_digit, 8);
        int32_t value = 0;
        for (const char *digit = digits; *digit != 0; ++digit)
            value = value * 10 + (*digit - '0');
        if (value >= 1 && value <= DEEP_DEPTH_MAX) {
            show_depth_marker_of(value);
            return value;
        }
    }
}

// The note line tells what went wrong until a key is pressed.
void deep_zoom_failed(const std::string &why) {
    status_refused(why);
    std::string note = why.size() > 40 ? why.substr(0, 40) : why;
    wait_with_note(note.c_str(), colour_label);
}

DeepFile deep_file_of(const DeepSquare &square, DeepPicture &picture, const char parent[NAME_SIZE],
                      int16_t x0, int16_t y0, int16_t size) {
    DeepFile file;
    file.re = square.re;
    file.im = square.im;
    file.span = square.span;
    file.precision = square.precision;
    file.size = PICTURE_POINTS;
    file.depth = square.depth;
    file.parent.assign(parent, strnlen(parent, NAME_SIZE));
    file.origin_x = x0;
    file.origin_y = y0;
    file.origin_size = size;
    file.palette = shown_palette_number();
    file.counts = std::move(picture.counts);
    file.smooth_values.assign(picture.smooth.begin(), picture.smooth.end());
    file.unsettled = std::move(picture.doubtful);
    std::vector<double> values(file.smooth_values.size(), -1.0);
    for (size_t i = 0; i < values.size(); ++i)
        if (file.counts[i] != file.depth + 1)
            values[i] = file.smooth_values[i];
    file.density = auto_density(values.data(), values.size());
    return file;
}

// The child is computed and saved as a deep picture, which becomes the one
// shown; nothing is written unless the computation completed.
ZoomResult compute_deep_child(const char parent[NAME_SIZE], int16_t x0, int16_t y0, int16_t size,
                              int32_t depth) {
    DeepSquare square;
    shown_child_square(x0, y0, size, depth, PICTURE_POINTS, square);
    clear_work_area(true);
    show_note(interrupt_hint, colour_text);
    clear_menu_area();
    DeepPicture picture;
    std::string why;
    DeepComputeResult result = compute_deep_picture(square, current_name, true, true, picture, why);
    erase_note(interrupt_hint);
    if (result == DEEP_STOPPED)
        return ZOOM_ABANDONED;
    if (result == DEEP_FAILED) {
        deep_zoom_failed(deep_failed_prefix + why);
        std::memcpy(current_name, parent, NAME_SIZE);
        redraw_shown_picture();
        return ZOOM_CANCELLED;
    }
    DeepFile file = deep_file_of(square, picture, parent, x0, y0, size);
    if (!deep_file_write(current_name, file, why)) {
        deep_zoom_failed(write_failed_message + (" " + why));
        std::memcpy(current_name, parent, NAME_SIZE);
        redraw_shown_picture();
        return ZOOM_CANCELLED;
    }
    char name[NAME_SIZE];
    std::memcpy(name, current_name, NAME_SIZE);
    show_deep_picture(std::move(file), name);
    show_shown_info();
    return ZOOM_NEW_PICTURE;
}

// The panel while a deep child is named: the shown picture as its origin.
void show_deep_child_origin(const char saved_name[NAME_SIZE]) {
    erase_shown_names();
    char shown[PLATFORM_NAME_MAX];
    shown_name(saved_name, NAME_SIZE, shown);
    show_origin_name(shown);
}

// Both dialogues: the square, the name, the depth and the question, then
// the child computed as an .orx picture or, with `deep`, as a deep one
// (a square of at least one point, a longer extension, a deeper depth).
ZoomResult child_dialogue(int16_t x0, int16_t y0, bool deep) {
    int16_t size = sized_square(x0, y0, deep ? 1 : 0);
    if (size < 0)
        return ZOOM_CANCELLED;
    char saved_name[NAME_SIZE];
    std::memcpy(saved_name, current_name, NAME_SIZE);
    if (deep)
        show_deep_child_origin(saved_name);
    else
        make_child_header(x0, y0, size);
    if (!ask_file_name(saved_name, deep ? deep_extension : picture_extension,
                       deep ? int16_t{DEEP_NAME_CHARS} : int16_t{FIELD_SIZE - 1}))
        return cancel_after_enter(saved_name);
    int32_t depth = 0;
    if (deep)
        depth = ask_deep_depth();
    else
        ask_depth();
    restore_note_line();
    if (!confirm_begin())
        return cancel_after_enter(saved_name);
    return deep ? compute_deep_child(saved_name, x0, y0, size, depth) : compute_child();
}

}  // namespace

ZoomResult zoom_dialogue(int16_t x0, int16_t y0) { return child_dialogue(x0, y0, false); }

ZoomResult deep_zoom_dialogue(int16_t x0, int16_t y0) { return child_dialogue(x0, y0, true); }

void text_field(int16_t x, int16_t y, char *destination) {
    char text[FIELD_SIZE];
    int16_t count = edit_field(x, y, text, takes_name_character, FIELD_SIZE - 1);
    std::memcpy(destination, text, static_cast<size_t>(count) + 1);
}

int16_t number_field(int16_t x, int16_t y) {
    char digits[FIELD_SIZE];
    edit_field(x, y, digits, takes_digit, FIELD_SIZE - 1);
    int32_t value = 0;
    for (const char *digit = digits; *digit != 0; ++digit) {
        value = value * 10 + (*digit - '0');
        if (value > PICTURE_DEPTH_MAX)
            return DEPTH_TOO_LARGE;
    }
    return static_cast<int16_t>(value);
}
