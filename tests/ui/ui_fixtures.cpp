// Shared helpers of the user-interaction tests: pictures computed and saved
// by the program's own functions, and a text check that draws the expected
// text over a copy of the screen's cells and compares.
#include "ui/ui_fixtures.h"

#include <cstring>
#include <filesystem>

#include "display/screen.h"
#include "display/text.h"
#include "engine/compute.h"
#include "engine/region.h"
#include "state/names.h"
#include "state/state.h"
#include "store/picture_file.h"

void StartedTest::SetUp() {
    OrxTest::SetUp();
    start_program_without_menu();
}

void compute_overview_file(void) {
    begin_overview_picture();
    compute_picture();
    save_picture("all.orx");
}

const std::vector<uint8_t> &overview_file_bytes(void) {
    static std::vector<uint8_t> bytes;
    if (bytes.empty()) {
        compute_overview_file();
        bytes = read_file_bytes("all.orx");
        std::filesystem::remove("all.orx");
    }
    return bytes;
}

void write_picture_copy(const char *name, int16_t depth, const char *parent) {
    enum { DEPTH_OFFSET = 40, PARENT_OFFSET = 48 };
    std::vector<uint8_t> bytes = overview_file_bytes();
    bytes[DEPTH_OFFSET] = static_cast<uint8_t>(depth & 0xFF);
    bytes[DEPTH_OFFSET + 1] = static_cast<uint8_t>((depth >> 8) & 0xFF);
    copy_name_zero_filled(reinterpret_cast<char *>(&bytes[PARENT_OFFSET]), parent);
    write_file_bytes(name, bytes);
}

void compute_child_file(const char *name, int16_t x0, int16_t y0, int16_t size,
                        int16_t depth) {
    derive_child_header(x0, y0, size);
    picture_header.depth = depth;
    copy_name_zero_filled(picture_header.parent_name, current_name);
    clear_work_area(true);
    compute_picture();
    save_picture(name);
    copy_name_zero_filled(current_name, name);
}

bool area_shows_text(int x1, int y1, int x2, int y2, int16_t x, int16_t y, const char *text,
                     uint8_t colour, uint8_t background) {
    std::vector<uint8_t> shown = screen_rect(x1, y1, x2, y2);
    platform_bar(x1, y1, x2, y2, background);
    draw_text(x, y, text, colour);
    std::vector<uint8_t> expected = screen_rect(x1, y1, x2, y2);
    restore_pixels(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                   static_cast<int16_t>(y2), shown.data());
    return shown == expected;
}

bool shows_text(int16_t x, int16_t y, const char *text, uint8_t colour, uint8_t background) {
    int width = 8 * static_cast<int>(std::strlen(text));
    return area_shows_text(x, y - 4, x + width - 1, y + 11, x, y, text, colour, background);
}
