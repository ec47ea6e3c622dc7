// The display modules' own state as a fresh process has it.
#include "support/harness.h"

#include "display/panel.h"
#include "display/text.h"

void reset_display_state(void) {
    marker_row = -1;
    shown_depth = 0;
    text_next_x = 0;
    text_next_y = 0;
}
