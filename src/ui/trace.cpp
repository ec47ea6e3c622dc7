// TRACE ORIGIN: the walk up a picture's chain of parents. Each step loads the
// parent of the picture on screen and draws on it the square its child was
// zoomed from; Enter goes one parent further, Space makes the picture shown
// the one worked on. A parent that cannot be opened ends the walk.
#include "ui/trace.h"

#include <cstring>
#include <string>

#include "display/layout.h"
#include "display/panel.h"
#include "display/screen.h"
#include "platform/platform.h"
#include "state/geometry.h"
#include "state/state.h"
#include "store/picture_file.h"
#include "ui/crosshair.h"
#include "ui/key_help.h"
#include "ui/menu.h"
#include "ui/shown_picture.h"
#include "ui/status.h"
#include "ui/work_mode.h"

namespace {

const char trace_failed_message[] = "Can't trace origin.";
const char trace_prompt[] = "<SPACE> Work mode <ENTER> trace origin";
const char last_parent_prompt[] = "<SPACE> Work mode";

// A parent is looked for only as a plain name in the current folder, and
// only when the field holds a whole name: anything else is a parent that
// cannot be opened.
bool parent_name_is_plain(const std::string &name) {
    return name.size() < NAME_SIZE && name.find_first_of("/\\") == std::string::npos;
}

// The square a child was zoomed from, on its parent.
void draw_origin_square(int origin_x, int origin_y, int side) {
    int x = origin_x + POINT_SCREEN_X, y = origin_y + POINT_SCREEN_Y, s = side;
    draw_line(x, y, x + s, y, colour_accent);
    draw_line(x, y + s, x + s, y + s, colour_accent);
    draw_line(x, y, x, y + s, colour_accent);
    draw_line(x + s, y, x + s, y + s, colour_accent);
}

enum TraceStep : int16_t { TRACE_SHOWN = 0, TRACE_NO_PARENT = 1 };

// One step up the chain: the parent of the picture on screen is shown with
// the square of its child. TRACE_NO_PARENT: the parent cannot be opened
// (nothing changed).
TraceStep trace_step(char on_screen[NAME_SIZE]) {
    int origin_x, origin_y, origin_side;
    shown_origin(&origin_x, &origin_y, &origin_side);
    std::string parent_file = shown_parent();
    if (!parent_name_is_plain(parent_file))
        return TRACE_NO_PARENT;
    char parent[NAME_SIZE] = {};
    std::memcpy(parent, parent_file.c_str(), parent_file.size());
    if (!load_shown_parent(parent))
        return TRACE_NO_PARENT;
    draw_picture_frame();
    std::memcpy(current_name, parent, NAME_SIZE);
    std::memcpy(on_screen, parent, NAME_SIZE);
    show_note(trace_prompt, colour_text);
    draw_origin_square(origin_x, origin_y, origin_side);
    show_shown_info();
    return TRACE_SHOWN;
}

// A name as the panel shows it, for the trail of the title.
std::string shown_as_on_panel(const char *name) {
    char shown[PLATFORM_NAME_MAX];
    shown_name(name, NAME_SIZE, shown);
    return shown;
}

// The picture on screen becomes the one worked on, read again in full, with
// the cursor in the middle. note is the text now on the note line.
void work_on_shown_picture(const char on_screen[NAME_SIZE], const char *note) {
    std::memcpy(current_name, on_screen, NAME_SIZE);
    redraw_shown_picture();
    show_shown_info();
    draw_picture_frame();
    draw_box(READOUT_BOX.x1, READOUT_BOX.y1, READOUT_BOX.x2, READOUT_BOX.y2, colour_frame, 0);
    crosshair_reset(work_cursor);
    crosshair_move(work_cursor, 200, 200);
    if (note != nullptr)
        erase_note(note);
    show_note(work_prompt, colour_text);
}

// A picture without a parent is simply read again and redrawn.
void retrace_root(int16_t x, int16_t y) {
    redraw_shown_picture();
    draw_picture_frame();
    crosshair_move(work_cursor, x, y);
    show_note(work_prompt, colour_text);
}

// The parent of a shown picture cannot be opened. Before any step the user
// stays on the picture worked on; after steps, on the last parent shown,
// which then becomes the picture worked on, so that the cursor and the note
// line never refer to a picture that has gone.
// note is the text on the note line, nullptr before the first step.
bool trace_failed(const char on_screen[NAME_SIZE], const char *note) {
    if (note != nullptr)
        erase_note(note);
    status_trace_failed(on_screen, shown_parent().c_str());
    wait_with_note(trace_failed_message, colour_text);
    if (note == nullptr) {
        show_note(work_prompt, colour_text);
        return false;
    }
    work_on_shown_picture(on_screen, nullptr);
    return true;
}

}  // namespace

bool trace_origin(int16_t x, int16_t y) {
    char on_screen[NAME_SIZE];
    std::memcpy(on_screen, current_name, NAME_SIZE);
    if (shown_parent().empty()) {
        retrace_root(x, y);
        return false;
    }
    erase_note(work_prompt);
    const char *note = nullptr;
    std::string trail = shown_as_on_panel(on_screen);  // the pictures walked, the shown one first
    for (;;) {
        if (trace_step(on_screen) == TRACE_NO_PARENT)
            return trace_failed(on_screen, note);
        note = trace_prompt;
        trail = shown_as_on_panel(on_screen) + " < " + trail;
        use_help(HELP_TRACE);
        status_trace(trail, !shown_parent().empty());
        for (;;) {
            int key = read_key();
            if (key == KEY_SPACE) {
                work_on_shown_picture(on_screen, note);
                return true;
            }
            if (key != KEY_ENTER)
                continue;
            if (!shown_parent().empty())
                break;
            erase_note(note);
            note = last_parent_prompt;
            show_note(note, colour_text);
        }
    }
}
