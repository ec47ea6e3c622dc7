// The user-interaction modules' own state as a fresh process has it.
#include "support/harness.h"

#include "ui/crosshair.h"
#include "ui/file_menu.h"

void reset_ui_state(void) {
    for (Crosshair *cursor : {&work_cursor, &zoom_cursor}) {
        cursor->cursor_x = -1;
        cursor->cursor_y = -1;
        cursor->shown = -1;
        cursor->shown_probe = 0;
    }
    files_present = 0;
    file_count = 0;
    selected_file = 0;
}
