// NEW: the overview picture of the whole set, from which every other
// picture descends. It is computed without the interrupt menu, so it always
// runs to its end, then saved as all.orx and opened in work mode.
#include "ui/overview.h"

#include <cstring>

#include "display/panel.h"
#include "display/screen.h"
#include "engine/compute.h"
#include "engine/region.h"
#include "platform/platform.h"
#include "state/state.h"
#include "store/picture_file.h"
#include "ui/key_help.h"
#include "ui/shown_picture.h"
#include "ui/status.h"
#include "ui/work_mode.h"

void new_overview_picture(void) {
    clear_work_area(true);
    begin_overview_picture();
    // Print Screen keeps its ordinary meaning: nothing can stop this computation.
    set_print_screen_handler(saved_print_screen_vector);
    show_picture_info(current_name);
    use_help(HELP_COMPUTING);
    compute_with_progress(false);
    save_picture("all.orx");
    show_orx_picture();
    work_mode();
}
