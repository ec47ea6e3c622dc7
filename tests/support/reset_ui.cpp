// The user-interaction modules' own state as a fresh process has it: the
// cursors, the file list and the item each menu remembers as highlighted.
#include "support/harness.h"

#include <cstring>

#include "ui/crosshair.h"
#include "ui/file_menu.h"
#include "ui/interrupt_menu.h"
#include "ui/work_mode.h"

void reset_ui_state(void) {
    for (Crosshair *cursor : {&work_cursor, &zoom_cursor}) {
        cursor->cursor_x = -1;
        cursor->cursor_y = -1;
        cursor->shown = -1;
        cursor->shown_probe = 0;
    }
    std::memset(file_slots, 0, sizeof file_slots);
    files_present = 0;
    file_count = 0;
    selected_file = 0;
    file_menu_mark = 0;
    work_menu_mark = 0;
    interrupt_menu_mark = 0;
}
