// The file menu, the program's main loop: every pass lists the picture files
// of the current folder in a grid of five columns, shows the highlighted
// file's header on the info box and runs LOAD, DELETE or NEW.
#include "ui/file_menu.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <strings.h>

#include "display/panel.h"
#include "display/screen.h"
#include "display/text.h"
#include "state/geometry.h"
#include "state/state.h"
#include "store/deep_file.h"
#include "store/picture_file.h"
#include "store/picture_text.h"
#include "ui/key_help.h"
#include "ui/menu.h"
#include "ui/mouse.h"
#include "ui/overview.h"
#include "ui/shown_picture.h"
#include "ui/status.h"
#include "ui/work_mode.h"

// The names listed, in the order the grid shows them; written by list_files.
static char file_slots[FILE_SLOTS][PLATFORM_NAME_MAX];
// 1 when the folder held a picture at the last listing, else 0 (the arrows
// then do nothing); written by list_files.
static int16_t files_present;
// The names in file_slots; written by each pass of the file menu.
static int16_t file_count;
// The entry drawn highlighted, whose header the info box shows; written by
// select_file.
static int16_t selected_file;
// The menu item the file menu drew highlighted last (0 at program start).
static int16_t file_menu_mark;

namespace {

enum : int16_t { ITEM_LOAD, ITEM_DELETE, ITEM_NEW, FILE_ITEMS };
const char *const file_items[FILE_ITEMS] = {"LOAD  ", "DELETE", "NEW   "};

const char hint[] = "                Arrows To Select";
const char delete_question[] = "Are you sure ? (Y/N)";
const char overview_name[] = "ALL.ORX";
const char open_failed_prefix[] = "Error - Can't open file '";
const char open_failed_suffix[] = ".orx' - Fatal.";
const char deep_refused_message[] = "Can't open this deep picture.";
const char deep_damaged_text[] = "DAMAGED";

// The grid: 25 rows to a column, five columns; a shown name is cut so that
// it stays in its column.
enum { GRID_ROWS = 25, GRID_X = 15, GRID_Y = 85, COLUMN_PITCH = 85, ROW_PITCH = 15 };
enum { LISTED_CHARS = 10 };
static_assert(FILE_SLOTS == 5 * GRID_ROWS, "the slots are the grid's room");

void entry_position(int16_t k, int16_t *x, int16_t *y) {
    *x = static_cast<int16_t>(GRID_X + COLUMN_PITCH * (k / GRID_ROWS));
    *y = static_cast<int16_t>(GRID_Y + ROW_PITCH * (k % GRID_ROWS));
}

// A deep picture is marked with a star after its name, so that it is told
// apart from an .orx picture of the same name.
void listed_name(int16_t k, char out[PLATFORM_NAME_MAX]) {
    shown_name(file_slots[k], PLATFORM_NAME_MAX, out);
    if (is_deep_file_name(file_slots[k])) {
        size_t length = std::strlen(out);
        size_t at = length < LISTED_CHARS - 1 ? length : LISTED_CHARS - 1;
        out[at] = '*';
        out[at + 1] = '\0';
    }
    out[LISTED_CHARS] = '\0';
}

void draw_entry_name(int16_t k, uint8_t colour) {
    int16_t x, y;
    entry_position(k, &x, &y);
    char name[PLATFORM_NAME_MAX];
    listed_name(k, name);
    draw_text(x, y, name, colour);
}

// The bar of the fifth column reaches past the picture frame, so only the
// highlight moves draw bars; the listing itself draws names alone.
void draw_entry(int16_t k, bool highlighted) {
    int16_t x, y;
    entry_position(k, &x, &y);
    uint8_t bar = highlighted ? colour_frame : 0;
    draw_box(static_cast<int16_t>(x - 2), static_cast<int16_t>(y - 4),
             static_cast<int16_t>(x + 80), static_cast<int16_t>(y + 10), bar, bar);
    draw_entry_name(k, highlighted ? colour_background : colour_label);
}

[[noreturn]] void header_unreadable(int16_t index) {
    enum { NAME_ROOM = FATAL_MESSAGE_SIZE - 1 - (sizeof open_failed_prefix - 1) -
                       (sizeof open_failed_suffix - 1) };
    char name[PLATFORM_NAME_MAX];
    shown_name(file_slots[index], PLATFORM_NAME_MAX, name);
    std::snprintf(fatal_message, FATAL_MESSAGE_SIZE, "%s%.*s%s", open_failed_prefix,
                  static_cast<int>(NAME_ROOM), name, open_failed_suffix);
    fatal_error(fatal_message);
}

bool overview_listed(void) {
    for (int16_t k = 0; k < file_count; ++k)
        if (strcasecmp(file_slots[k], overview_name) == 0)
            return true;
    return false;
}

// The arrows move the file highlight: Up and Down wrap around the list,
// Left and Right move by a column only while they stay inside it.
bool file_move(int key, int16_t *index) {
    int16_t next = *index;
    switch (key) {
    case KEY_UP: next = *index == 0 ? static_cast<int16_t>(file_count - 1) : *index - 1; break;
    case KEY_DOWN: next = *index == file_count - 1 ? 0 : *index + 1; break;
    case KEY_LEFT:
        if (*index - GRID_ROWS < 0)
            return true;
        next = static_cast<int16_t>(*index - GRID_ROWS);
        break;
    case KEY_RIGHT:
        if (*index + GRID_ROWS > file_count - 1)
            return true;
        next = static_cast<int16_t>(*index + GRID_ROWS);
        break;
    default: return false;
    }
    *index = next;
    select_file(next);
    return true;
}

// The listed picture whose highlight bar holds the screen pixel; -1 none.
int16_t entry_at(int x, int y) {
    int column = (x - GRID_X + 2) / COLUMN_PITCH, row = (y - GRID_Y + 4) / ROW_PITCH;
    if (x < GRID_X - 2 || y < GRID_Y - 4 || row >= GRID_ROWS)
        return -1;
    int16_t k = static_cast<int16_t>(column * GRID_ROWS + row), entry_x, entry_y;
    entry_position(k, &entry_x, &entry_y);
    if (k >= file_count || x > entry_x + 80)
        return -1;
    return k;
}

// A click on a picture highlights it as the arrows would, a double click
// loads it; the menu items answer as in every menu.
int file_mouse(int16_t *index, int16_t *item, int16_t last_item) {
    MouseEvent event = last_mouse_event();
    int16_t items = static_cast<int16_t>(last_item + 1);
    // The fifth column's bars reach under the menu: the menu comes first.
    if (menu_item_at(event.x, event.y, items) >= 0)
        return mouse_on_menu(event, file_items, items, &file_menu_mark, item);
    int16_t k = files_present == 1 && event.kind != MOUSE_WHEEL ? entry_at(event.x, event.y) : -1;
    if (k < 0)
        return -1;
    *index = k;
    select_file(k);
    if (event.kind != MOUSE_DOUBLE_CLICK)
        return -1;
    *item = ITEM_LOAD;
    mark_file_menu_item(ITEM_LOAD);
    return KEY_ENTER;
}

// Enter on an item: true when a new pass has to begin.
bool run_file_item(int16_t item, int16_t index) {
    switch (item) {
    case ITEM_LOAD:
        if (files_present == 0)
            return false;
        load_for_work(index);
        return true;
    case ITEM_DELETE:
        if (files_present == 0 || confirm_delete(index) == 0)
            return false;
        select_file(-5);
        return true;
    default:
        new_overview_picture();
        return true;
    }
}

void draw_file_menu_screen(int16_t last_item) {
    draw_menu(file_items, static_cast<int16_t>(last_item + 1));
    mark_file_menu_item(ITEM_LOAD);
    select_file(0);
}

}  // namespace

// A picture's name must fit current_name and a child's parent_name (19
// characters): a longer one, made outside the program, could be shown but
// never worked on, zoomed from or traced to, so it is not listed.
static int16_t keep_workable_names(int found) {
    int16_t kept = 0;
    for (int k = 0; k < found; ++k)
        if (std::strlen(file_slots[k]) < NAME_SIZE)
            std::memmove(file_slots[kept++], file_slots[k], PLATFORM_NAME_MAX);
    return kept;
}

int16_t list_files(void) {
    int16_t found = keep_workable_names(find_picture_files(file_slots, FILE_SLOTS));
    if (found == 0) {
        file_slots[0][0] = '\0';
        files_present = 0;
        return 0;
    }
    files_present = 1;
    for (int16_t k = 0; k < found; ++k)
        draw_entry_name(k, colour_label);
    return found;
}

void mark_file_menu_item(int16_t item) {
    mark_menu_item(file_items, &file_menu_mark, item);
}

static void show_deep_head(const char *name);

void select_file(int16_t index) {
    if (index == -5) {
        selected_file = 0;
        return;
    }
    if (files_present == 0)
        return;
    // After the folder changed under a pass the remembered entry may lie
    // beyond the new list, where no name stands.
    if (selected_file >= 0 && selected_file < file_count)
        draw_entry(selected_file, false);
    draw_entry(index, true);
    selected_file = index;
    if (is_deep_file_name(file_slots[index])) {
        show_deep_head(file_slots[index]);
    } else {
        if (read_picture_header(file_slots[index]) != 0)
            header_unreadable(index);
        show_picture_info(file_slots[index]);
    }
    describe_screenshot_as(file_slots[index]);
}

// A deep picture's head on the info box; a damaged one says so there and is
// refused when loaded.
static void show_deep_head(const char *name) {
    DeepFile head;
    std::string why;
    if (deep_file_read_head(name, head, why)) {
        show_deep_info(name, head);
        return;
    }
    char shown[PLATFORM_NAME_MAX];
    clear_name_fields();
    shown_name(name, PLATFORM_NAME_MAX, shown);
    show_file_name(shown);
    show_origin_name(deep_damaged_text);
}

int16_t load_for_work(int16_t index) {
    DeepFile deep;
    std::string why;
    // A damaged deep picture is refused before the screen changes.
    bool is_deep = is_deep_file_name(file_slots[index]);
    if (is_deep && !read_window_deep_file(file_slots[index], deep, why)) {
        status_refused(why);
        wait_with_note(deep_refused_message, colour_label);
        return 1;
    }
    describe_screenshot_as(nullptr);
    clear_work_area(true);
    if (is_deep) {
        show_deep_picture(std::move(deep), file_slots[index]);
    } else {
        load_picture(file_slots[index]);
        show_orx_picture();
    }
    show_depth_marker_of(shown_depth());
    work_mode();
    erase_depth_marker();
    return 0;
}

// The listed pictures whose parent is the picture at index (names match
// without regard to case, as files are found).
// The parent a listed picture of either kind names; empty when it names none
// or cannot be read.
static std::string parent_of(const char *name) {
    if (is_deep_file_name(name)) {
        DeepFile head;
        std::string why;
        return deep_file_read_head(name, head, why) ? head.parent : std::string();
    }
    PictureHeader header;
    if (read_header_of(name, header) != 0)
        return std::string();
    return std::string(header.parent_name, strnlen(header.parent_name, NAME_SIZE));
}

static int16_t children_of(int16_t index) {
    int16_t children = 0;
    for (int16_t k = 0; k < file_count; ++k)
        if (k != index && strcasecmp(parent_of(file_slots[k]).c_str(), file_slots[index]) == 0)
            ++children;
    return children;
}

// A failed deletion is not reported: the next pass lists the file again.
int16_t confirm_delete(int16_t index) {
    status_delete(file_slots[index], children_of(index));
    show_note(delete_question, colour_text);
    int key = read_key();
    erase_note(delete_question);
    if (std::toupper(key) != 'Y')
        return 0;
    file_delete(file_slots[index]);
    file_slots[index][0] = '\0';
    return 1;
}

void file_menu_pass(void) {
    mark_file_menu_item(-1);
    clear_work_area(true);
    draw_text(15, 466, hint, colour_accent);
    clear_menu_area();
    int16_t item = ITEM_LOAD, index = 0;
    file_count = list_files();
    int16_t last_item = overview_listed() ? ITEM_DELETE : ITEM_NEW;
    draw_file_menu_screen(last_item);
    for (;;) {
        status_file_menu(file_count);
        use_help(HELP_FILE_MENU);
        int key = read_input();
        if (key == INPUT_MOUSE)
            key = file_mouse(&index, &item, last_item);
        if (files_present == 1 && file_move(key, &index))
            continue;
        if (step_menu_item(key, file_items, static_cast<int16_t>(last_item + 1), &file_menu_mark, &item))
            continue;
        switch (key) {
        case KEY_ENTER:
            if (run_file_item(item, index))
                return;
            break;
        case KEY_ESC:
            quit_program();
        default:
            break;
        }
    }
}

void quit_program(void) {
    platform_close_screen();
    platform_exit(0);
}

FileMenuList file_menu_list(void) { return {files_present, file_count, selected_file}; }

void file_menu_reset(void) {
    std::memset(file_slots, 0, sizeof file_slots);
    files_present = 0;
    file_count = 0;
    selected_file = 0;
    file_menu_mark = 0;
}

void file_menu(void) {
    for (;;)
        file_menu_pass();
}
