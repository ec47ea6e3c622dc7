// Screen set-up and the drawing primitives: everything larger than a pixel
// is drawn through these, and the fixed regions of the layout (picture
// frame, magnifier zone, menu area) are reset by the operations at the end.
#include "display/screen.h"

#include "display/layout.h"
#include "platform/platform.h"
#include "state/state.h"

void open_screen(void) {
    if (platform_open_screen(0) || platform_open_screen(1))
        return;
    // Printed in pieces so that no error text is ever cut short.
    platform_print("2Error : ");
    platform_print(platform_screen_error());
    platform_print("\n");
    platform_wait_console_key();
    platform_exit(1);
}

void draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    platform_line(x1, y1, x2, y2, colour);
}

void draw_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    draw_line(x1, y1, x2, y1, colour);
    draw_line(x2, y1, x2, y2, colour);
    draw_line(x2, y2, x1, y2, colour);
    draw_line(x1, y2, x1, y1, colour);
}

void draw_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t border, uint8_t fill) {
    draw_frame(x1, y1, x2, y2, border);
    // A box one or two pixels thin is all outline: filling its "interior"
    // would paint outside it.
    if (x2 - x1 >= 2 && y2 - y1 >= 2)
        platform_bar(x1 + 1, y1 + 1, x2 - 1, y2 - 1, fill);
}

void fill_screen(uint8_t colour) {
    draw_box(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, colour, colour);
}

void save_pixels(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t *buffer) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            *buffer++ = get_pixel(x, y);
}

void restore_pixels(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const uint8_t *buffer) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            put_pixel(x, y, *buffer++);
}

void clear_work_area(bool clear_picture) {
    if (clear_picture) {
        draw_box(PICTURE_FRAME.x1, PICTURE_FRAME.y1, PICTURE_FRAME.x2, PICTURE_FRAME.y2, 0, 0);
        draw_picture_frame();
    }
    draw_box(WORK_AREA.x1, WORK_AREA.y1, WORK_AREA.x2, WORK_AREA.y2, colour_background, colour_background);
}

void clear_menu_area(void) {
    draw_box(MENU_BOX.x1, MENU_BOX.y1, MENU_BOX.x2, MENU_BOX.y2, colour_frame, 0);
    clear_work_area(false);
}

void draw_picture_frame(void) {
    draw_frame(PICTURE_FRAME.x1, PICTURE_FRAME.y1, PICTURE_FRAME.x2, PICTURE_FRAME.y2, colour_frame);
}
