// The display modules' own state as a fresh process has it.
#include "support/harness.h"

#include "display/palette.h"
#include "display/panel.h"
#include "display/text.h"

void reset_display_state(void) {
    palette_reset();
    panel_reset();
    text_reset();
}
