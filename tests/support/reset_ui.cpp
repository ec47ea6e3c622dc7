// The user-interaction modules' own state as a fresh process has it: the
// cursors, the file list, the item each menu remembers as highlighted and
// the status line's computation.
#include "support/harness.h"

#include "store/picture_text.h"
#include "ui/crosshair.h"
#include "ui/file_menu.h"
#include "ui/interrupt_menu.h"
#include "ui/shown_picture.h"
#include "ui/smooth_view.h"
#include "ui/status.h"
#include "ui/work_mode.h"

void reset_ui_state(void) {
    crosshairs_reset();
    file_menu_reset();
    work_mode_reset();
    interrupt_menu_reset();
    status_reset();
    shown_picture_reset();
    smooth_view_reset();
    describe_screenshot_as(nullptr);
}
