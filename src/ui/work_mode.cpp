// Work mode: the user explores one picture with the work cursor and runs the
// five commands of its menu; tracing the origin has a file of its own
// (ui/trace.cpp).
#include "ui/work_mode.h"

#include "display/palette.h"
#include "display/panel.h"
#include "display/screen.h"
#include "engine/iterate.h"
#include "platform/platform.h"
#include "state/end_stop.h"
#include "state/geometry.h"
#include "state/state.h"
#include "store/picture_file.h"
#include "ui/crosshair.h"
#include "ui/deep_compute.h"
#include "ui/nucleus_aim.h"
#include "ui/shown_picture.h"
#include "ui/smooth_view.h"
#include "ui/cycle.h"
#include "ui/key_help.h"
#include "ui/menu.h"
#include "ui/mouse.h"
#include "ui/remake.h"
#include "ui/status.h"
#include "ui/trace.h"
#include "ui/zoom.h"

const char work_prompt[] = "<INSERT> to toggle cursor jump mode";
// The item the work-mode menu drew highlighted last (0 at program start).
static int16_t work_menu_mark;
// The arrows' step in work mode and in the zoom sizing; written only by
// Insert (toggle_jump_mode) and the reset, kept from one visit to the next.
static JumpMode jump_mode = JUMP_OFF;

void work_mode_reset(void) {
    work_menu_mark = 0;
    jump_mode = JUMP_OFF;
}

namespace {

enum : int16_t {
    ITEM_CORNER, ITEM_PALETTE, ITEM_CYCLE, ITEM_DIPSTICK, ITEM_TRACE, WORK_ITEMS
};
const char *const work_items[WORK_ITEMS] = {
    "SET TOP LEFT CORNER ",
    "CHANGE PALLETTE     ",
    "COLOR CYCLE         ",
    "DIPSTICK            ",
    "TRACE ORIGIN        ",
};

// On the note line while the dipstick's long iteration runs.
const char probe_wait_text[] = "This might take a while, please wait ...";
// A deep picture whose children would have their points closer than the
// deep render goes (DEEP_SPACING_SMALLEST, 1e-100000): level 99998 and finer.
const char deep_end_message[] = "Deep end! No finer zoom is possible.";
enum : long { DEEP_LEVEL_LAST = 99997 };
// The dipstick's limit, as the 80-bit probe's; a deeper picture's own depth.
enum : int32_t { PROBE_LIMIT = 999998 };

void show_work_menu(int16_t item) {
    draw_menu(work_items, WORK_ITEMS);
    mark_menu_item(work_items, &work_menu_mark, item);
}

void enter_work_mode(int16_t item) {
    clear_menu_area();
    draw_picture_frame();
    draw_magnifier_frame();
    crosshair_reset(work_cursor);
    show_note(work_prompt, colour_text);
    show_work_menu(item);
    crosshair_move(work_cursor, 200, 200);
}

// One arrow key on one coordinate: false when the cursor stands at that edge
// already and nothing moves.
bool step_back(int16_t *v) {
    if (*v == 0)
        return false;
    *v = *v > jump_step() ? static_cast<int16_t>(*v - jump_step()) : 0;
    return true;
}

bool step_forward(int16_t *v) {
    if (*v == LAST_POINT)
        return false;
    *v = *v < LAST_POINT - jump_step() ? static_cast<int16_t>(*v + jump_step()) : LAST_POINT;
    return true;
}

bool move_cursor(int key, int16_t *x, int16_t *y) {
    switch (key) {
    case KEY_UP: return step_back(y);
    case KEY_DOWN: return step_forward(y);
    case KEY_LEFT: return step_back(x);
    case KEY_RIGHT: return step_forward(x);
    default: return false;
    }
}

// A zoom refused with a note and a key, in the end stop's manner.
WorkModeResult refuse_zoom(const char *message, void (*status)(void)) {
    erase_note(work_prompt);
    status();
    wait_with_note(message, colour_label);
    show_note(work_prompt, colour_text);
    return WORK_LEFT;
}

// SET TOP LEFT CORNER (deep_child false) and D (true). WORK_ABANDONED when
// work mode has to end; the cursor goes back to the middle after a new
// picture. A deep picture's children are deep ones whichever key asks.
WorkModeResult set_top_left_corner(int16_t item, int16_t *x, int16_t *y, bool deep_child) {
    deep_child = deep_child || shown_is_deep();
    if (!deep_child && at_end_stop(picture_header.step))
        return refuse_zoom(end_stop_message, status_end_stop);
    if (shown_is_deep() && shown_level() > DEEP_LEVEL_LAST)
        return refuse_zoom(deep_end_message, status_deep_end_reached);
    ZoomResult result = deep_child ? deep_zoom_dialogue(*x, *y) : zoom_dialogue(*x, *y);
    if (result == ZOOM_ABANDONED) {
        erase_note(work_prompt);
        return WORK_ABANDONED;
    }
    clear_menu_area();
    draw_magnifier_frame();
    show_work_menu(item);
    if (result == ZOOM_CANCELLED) {
        // The dialogue left the child's values in the header.
        if (!reread_shown_picture()) {
            erase_note(work_prompt);
            return WORK_ABANDONED;
        }
        show_shown_info();
    } else {
        if (!deep_child)
            show_orx_picture();
        crosshair_reset(work_cursor);
        *x = 200;
        *y = 200;
    }
    show_note(work_prompt, colour_text);
    crosshair_move(work_cursor, *x, *y);
    return WORK_LEFT;
}

void color_cycle(void) {
    erase_note(work_prompt);
    use_help(HELP_COLOUR_CYCLING);
    cycle_colours();
    show_note(work_prompt, colour_text);
}

// A deep picture's point is iterated as its points were, to the probe's
// limit or the picture's depth if that is more.
int32_t deep_dipstick(int16_t x, int16_t y) {
    int32_t limit = shown_depth() > PROBE_LIMIT ? shown_depth() : PROBE_LIMIT;
    status_dipstick(x, y, limit);
    DeepSquare square;
    shown_child_square(x - 1, y - 1, 2, limit, 3, square);
    std::string why;
    return deep_point_count(square, why);
}

void dipstick(int16_t x, int16_t y) {
    erase_note(work_prompt);
    show_note(probe_wait_text, colour_text);
    int32_t count;
    if (shown_is_deep()) {
        count = deep_dipstick(x, y);
    } else {
        long double c_re = point_re(x);
        long double c_im = point_im(y);
        status_dipstick(x, y, PROBE_LIMIT);
        count = deep_probe(c_re, c_im);
    }
    erase_note(probe_wait_text);
    crosshair_show_probe(work_cursor, count);
    show_note(work_prompt, colour_text);
}

// The picture was drawn again: the crosshair takes its lines from it anew.
void refresh_cursor(int16_t x, int16_t y) {
    draw_picture_frame();
    crosshair_reset(work_cursor);
    crosshair_move(work_cursor, x, y);
}

// Enter on an item: WORK_ABANDONED when work mode has to end.
WorkModeResult run_item(int16_t item, int16_t *x, int16_t *y) {
    switch (item) {
    case ITEM_CORNER:
        return set_top_left_corner(item, x, y, false);
    case ITEM_PALETTE:
        show_next_palette();
        break;
    case ITEM_CYCLE:
        color_cycle();
        break;
    case ITEM_DIPSTICK:
        dipstick(*x, *y);
        break;
    case ITEM_TRACE:
        if (trace_origin(*x, *y)) {
            *x = 200;
            *y = 200;
        }
        break;
    default:
        break;
    }
    return WORK_LEFT;
}

// A click on the picture moves the crosshair there as the arrows would;
// the menu answers as every menu does. The wheel means nothing here.
int work_mouse(int16_t *x, int16_t *y, int16_t *item) {
    MouseEvent event = last_mouse_event();
    if (event.kind == MOUSE_WHEEL)
        return -1;
    if (mouse_picture_point(event, x, y)) {
        crosshair_move(work_cursor, *x, *y);
        return -1;
    }
    return mouse_on_menu(event, work_items, WORK_ITEMS, &work_menu_mark, item);
}

}  // namespace

void toggle_jump_mode(void) { jump_mode = jump_mode == JUMP_OFF ? JUMP_ON : JUMP_OFF; }

int16_t jump_step(void) { return jump_mode == JUMP_OFF ? 1 : 20; }

JumpMode jump_mode_in_force(void) { return jump_mode; }

void set_jump_mode(JumpMode mode) { jump_mode = mode; }

WorkModeResult work_mode(void) {
    int16_t x = 200, y = 200, item = ITEM_CORNER;
    enter_work_mode(item);
    bool copied = false;  // the title tells of the copy until the next key
    for (;;) {
        if (!copied)
            status_work_mode(x, y);
        copied = false;
        use_help(HELP_WORK_MODE);
        int key = read_input();
        if (key == INPUT_MOUSE)
            key = work_mouse(&x, &y, &item);
        if (move_cursor(key, &x, &y)) {
            crosshair_move(work_cursor, x, y);
            continue;
        }
        if (step_menu_item(key, work_items, WORK_ITEMS, &work_menu_mark, &item))
            continue;
        switch (key) {
        case KEY_INSERT:
            toggle_jump_mode();
            break;
        case KEY_COPY:
            copy_remake_line(x, y);
            copied = true;
            break;
        case 'D':
        case 'd':
            if (set_top_left_corner(item, &x, &y, true) == WORK_ABANDONED)
                return WORK_ABANDONED;
            break;
        case 'N':
        case 'n':
            copied = aim_at_nucleus(&x, &y);
            break;
        case 'S':
        case 's':
            toggle_smooth_colour();
            refresh_cursor(x, y);
            break;
        case '+':
        case '=':
        case '-':
            change_smooth_density(key != '-');
            refresh_cursor(x, y);
            break;
        case KEY_ENTER:
            if (run_item(item, &x, &y) == WORK_ABANDONED)
                return WORK_ABANDONED;
            break;
        case KEY_ESC:
            erase_note(work_prompt);
            return WORK_LEFT;
        default:
            break;
        }
    }
}
