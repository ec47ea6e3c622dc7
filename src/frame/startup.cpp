// The start-up sequence, in the order the rest of the program relies on,
// and the program's entry into the file menu. Kept apart from frame.cpp so
// that tools linking the fatal error path do not pull in the whole menu.
#include "frame/frame.h"

#include "display/palette.h"
#include "display/screen.h"
#include "display/text.h"
#include "display/title.h"
#include "engine/workers.h"
#include "frame/screenshot_text.h"
#include "state/state.h"
#include "store/pool.h"
#include "ui/crosshair.h"
#include "ui/file_menu.h"

void startup_sequence(void) {
    open_screen();
    load_font();
    build_palettes();
    show_next_palette();
    draw_title_screen();
    clear_work_area(true);
    allocate_buffers();
    start_worker_threads();
    point_line_save_buffers();
    clear_cell_index();
    saved_print_screen_vector = get_print_screen_handler();
    set_screenshot_text_source(screenshot_text);
}

void orx_main(void) {
    startup_sequence();
    file_menu();
}
