// The status texts of every screen, composed from the shared state and
// handed to the window's title. A computation's progress is composed by a
// ticker that the platform runs a few times a second while it computes.
#include "ui/status.h"

#include <cmath>
#include <cstdio>

#include "display/palette.h"
#include "display/panel.h"
#include "engine/compute.h"
#include "state/geometry.h"
#include "state/state.h"
#include "platform/platform.h"
#include "store/extended_text.h"
#include "store/pool.h"

namespace {

// The overview's span: magnifications are also given from it.
constexpr long double OVERVIEW_SPAN = 2.5L;

const char no_pictures[] = "no pictures yet: PgDn PgDn Enter computes the overview (NEW)";
const char interrupt_note[] = "Print Screen to interrupt";

uint32_t computation_start_ms;
bool computation_interruptible;
bool computing;

std::string shown(const char *name, size_t size) {
    char out[PLATFORM_NAME_MAX];
    shown_name(name, size, out);
    return out;
}

std::string current_picture(void) { return shown(current_name, NAME_SIZE); }

// Magnifications span many orders: four significant digits.
std::string magnification(long double factor) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4Lg", factor);
    return text;
}

std::string point_text(int16_t x, int16_t y) {
    // The very values the dipstick iterates.
    long double re = point_re(x), im = point_im(y);
    return shortest_decimal(re) + (std::signbit(im) ? " - " : " + ") +
           shortest_decimal(std::fabs(im)) + "i";
}

std::string cells_and_time(void) {
    uint32_t seconds = (platform_milliseconds() - computation_start_ms) / 1000;
    char text[80];
    std::snprintf(text, sizeof text, "%d of 1,600 cells, %u:%02u elapsed",
                  static_cast<int>(pool_cells), seconds / 60, seconds % 60);
    return text;
}

void show_progress(void) {
    std::string text = "computing " + current_picture() + ": " + cells_and_time();
    if (computation_interruptible)
        text += std::string(" | ") + interrupt_note;
    platform_set_status(text.c_str());
}

}  // namespace

std::string shortest_decimal(long double value) {
    char text[64];
    return extended_to_decimal(value, text, sizeof text) ? std::string(text) : std::string();
}

void status_file_menu(int16_t pictures) {
    if (pictures == 0) {
        platform_set_status(no_pictures);
        return;
    }
    char folder[PLATFORM_NAME_MAX * 4];
    current_folder(folder, sizeof folder);
    char text[sizeof folder + 40];
    std::snprintf(text, sizeof text, "%s: %d picture%s", folder, pictures, pictures == 1 ? "" : "s");
    platform_set_status(text);
}

void status_work_mode(int16_t x, int16_t y) {
    std::string parent = picture_header.parent_name[0] != 0
                             ? "from " + shown(picture_header.parent_name, NAME_SIZE)
                             : std::string("the overview");
    std::string text = current_picture() + " (" + parent + ") | depth " +
                       std::to_string(picture_header.depth) + " | palette " +
                       std::to_string(shown_palette_number()) + " | " + point_text(x, y) +
                       " | spacing " + shortest_decimal(picture_header.step);
    platform_set_status(text.c_str());
}

void status_zoom_square(int16_t size) {
    std::string text = "zoom square " + std::to_string(size) + " points";
    if (size == 0) {
        text += ": a single point";
    } else {
        long double span = static_cast<long double>(size) * picture_header.step;
        text += ": magnification " + magnification(static_cast<long double>(PICTURE_SIDE) / size) +
                " (" + magnification(OVERVIEW_SPAN / span) + " from the overview)";
    }
    platform_set_status(text.c_str());
}

void status_trace(void) {
    std::string text = "tracing: " + current_picture();
    if (picture_header.parent_name[0] != 0)
        text += " (from " + shown(picture_header.parent_name, NAME_SIZE) + ")";
    platform_set_status(text.c_str());
}

void status_reset(void) {
    computation_start_ms = 0;
    computation_interruptible = false;
    computing = false;
}

Ticker pause_progress(void) {
    if (!computing)
        return nullptr;
    platform_set_ticker(nullptr);
    std::string text = "computing " + current_picture() + " waits: " + cells_and_time();
    platform_set_status(text.c_str());
    return show_progress;
}

ComputeResult compute_with_progress(bool interruptible) {
    computation_start_ms = platform_milliseconds();
    computation_interruptible = interruptible;
    pool_cells = 0;
    show_progress();
    // However the computation ends (the headless backend ends a run by
    // unwinding), the progress ends with it.
    struct Progress {
        Progress() {
            computing = true;
            platform_set_ticker(show_progress);
        }
        ~Progress() {
            platform_set_ticker(nullptr);
            computing = false;
        }
    } progress;
    return compute_picture();
}
