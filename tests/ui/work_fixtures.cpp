// Test support for work mode, the zoom dialogue and the interrupt menu.
#include "ui/work_fixtures.h"

#include <cstdlib>
#include <sys/wait.h>

#include "display/panel.h"
#include "display/screen.h"
#include "state/state.h"
#include "store/picture_file.h"
#include "ui/menu.h"
#include "ui/shown_picture.h"
#include "ui/work_mode.h"
#include "ui/zoom.h"

int run_orxtool(const std::string &arguments) {
    std::string command = std::string(ORX_BINARY_DIR) + "/orxtool " + arguments + " >/dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void load_for_work_test(const char *name) {
    clear_work_area(true);
    load_picture(name);
    show_orx_picture();
    show_picture_info(current_name);
}

void make_reference_child(const char *name) {
    ASSERT_EQ(run_orxtool(std::string("zoom all.orx 100 40 200 250 ") + name), 0);
}

void press_child_dialogue(const char *name, int answer) {
    set_jump_mode(JUMP_OFF);
    press(KEY_INSERT);
    press(KEY_DOWN, 10);
    press(KEY_ENTER);
    headless_key_text(name);
    press(KEY_ENTER);
    headless_key_text("250\r");
    press(answer);
}

Keys rep(int code, int n) { return Keys(static_cast<size_t>(n), code); }

Keys operator+(Keys a, const Keys &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void press(int code, int times) {
    headless_keys(std::vector<int>(static_cast<size_t>(times), code));
}

int run_work_mode(int16_t *result) {
    *result = -1;
    return run_program([result] { *result = work_mode(); });
}

int run_zoom_dialogue(int16_t x0, int16_t y0, int16_t *result) {
    *result = -1;
    return run_program([=] { *result = zoom_dialogue(x0, y0); });
}

std::vector<uint8_t> picture_without_cursor(int x, int y) {
    std::vector<uint8_t> pixels;
    for (int sy = 78; sy <= 477; ++sy)
        for (int sx = 1; sx <= 400; ++sx)
            if (sx != x + 1 && sy != y + 78)
                pixels.push_back(headless_pixel(sx, sy));
    return pixels;
}

std::vector<uint8_t> shared_header_bytes(void) {
    uint8_t bytes[HEADER_BYTES];
    header_to_bytes(picture_header, bytes);
    return std::vector<uint8_t>(bytes, bytes + HEADER_BYTES);
}

std::vector<uint8_t> file_header_bytes(const std::string &name) {
    std::vector<uint8_t> bytes = read_file_bytes(name);
    bytes.resize(HEADER_BYTES);
    return bytes;
}

bool item_highlighted(int k) { return headless_pixel(413, 347 + 23 * k) == colour_frame; }

bool note_shows(const char *text, uint8_t colour) {
    return area_shows_text(60, 52, 400, 72, 70, 60, text, colour, 0);
}
