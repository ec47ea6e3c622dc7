// Screen set-up, the drawing primitives everything larger than a pixel uses,
// and the operations that reset the fixed regions of the layout.
#pragma once

#include <cstdint>

// Opens the screen (primary, then fallback); on failure prints
// "2Error : %s\n", waits for a key and ends with status 1.
void open_screen(void);
void draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void draw_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void draw_box(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t border, uint8_t fill);
void fill_screen(uint8_t colour);
void save_pixels(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t *buffer);
void restore_pixels(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const uint8_t *buffer);
void clear_work_area(bool clear_picture);
void clear_menu_area(void);
void draw_picture_frame(void);
