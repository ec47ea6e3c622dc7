// What the two backends share below the platform interface: the drawing of
// lines and bars into the framebuffer, the delivery of the Print Screen
// request, the screenshot file and the clean-up of unfinished saves.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/platform.h"

// Bresenham, both ends included, every pixel through the backend's put_pixel
// (which keeps the window alive or counts the writes).
inline void draw_line_by_pixels(int x1, int y1, int x2, int y2, uint8_t colour) {
    int dx = x2 > x1 ? x2 - x1 : x1 - x2, sx = x1 < x2 ? 1 : -1;
    int dy = -(y2 > y1 ? y2 - y1 : y1 - y2), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        put_pixel(x1, y1, colour);
        if (x1 == x2 && y1 == y2)
            break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

// A solid rectangle in a 640 x 480 framebuffer, corners in any order,
// clipped to the screen.
inline void fill_bar(uint8_t *framebuffer, int x1, int y1, int x2, int y2, uint8_t colour) {
    int left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
    int top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
    left = left < 0 ? 0 : left;
    top = top < 0 ? 0 : top;
    right = right > SCREEN_WIDTH - 1 ? SCREEN_WIDTH - 1 : right;
    bottom = bottom > SCREEN_HEIGHT - 1 ? SCREEN_HEIGHT - 1 : bottom;
    for (int y = top; y <= bottom && left <= right; ++y)
        std::memset(&framebuffer[y * SCREEN_WIDTH + left], colour, static_cast<size_t>(right - left + 1));
}

// A block of colour registers (6-bit components kept), the entries outside
// 0 ... 255 ignored.
inline void store_registers(uint8_t *registers, const uint8_t *rgb, int first, int count) {
    for (int i = 0; i < count; ++i)
        if (first + i >= 0 && first + i < 256)
            for (int c = 0; c < 3; ++c)
                registers[3 * (first + i) + c] = rgb[3 * i + c] & 63;
}

// Runs the handler as an interrupt would, inside the call that noticed the
// request; a request while it runs (*running) is dropped.
inline void deliver_print_screen(PrintScreenHandler handler, bool *running) {
    if (*running || handler == nullptr)
        return;
    *running = true;
    handler();
    *running = false;
}

// The 640 x 480 indexed screen as a PNG in the current folder under the next
// free name screen001.png ... screen999.png; an existing file is never
// replaced. Returns false when no name is free or the file cannot be written.
// notice receives what the user is told: "saved screen003.png" or why not.
bool save_screenshot(const uint8_t *framebuffer, const uint8_t *registers,
                     char *notice, int notice_size);

// How long a screenshot's notice stays in the status line.
enum { SCREENSHOT_NOTICE_MS = 4000 };

// A descriptor for reading path when it names a regular file; -1 (reason
// noted) for anything else, without waiting on a FIFO.
int open_regular_file(const char *path);

// The mode a newly created file gets under the umask (a temporary file is
// made 0600); false (reason noted) when it cannot be set.
bool give_created_mode(const char *path);

// A finished temporary file gets the mode a newly created file would have
// and replaces target in one step; false (reason noted) when that fails.
bool publish_temporary(const char *temp_name, const char *target);

// Closes every open file and discards every unfinished write: a fresh
// start for the next run in the same process (the headless backend's tests).
void close_all_files(void);
