// The status texts of every screen, composed from the shared state and
// handed to the window's title; each ends by pointing at F1. A computation's
// progress is composed by a ticker that the platform runs a few times a
// second while it computes.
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
#include "state/end_stop.h"
#include "ui/shown_picture.h"
#include "ui/smooth_view.h"

namespace {

// The overview's span: magnifications are also given from it.
constexpr long double OVERVIEW_SPAN = 2.5L;
constexpr int TOTAL_CELLS = CELLS * CELLS;
// The time left is told once this share of the cells (1 in 100) is done and
// the computation has run this long: before, the rate says little.
constexpr int ESTIMATE_CELLS = TOTAL_CELLS / 100;
constexpr uint32_t ESTIMATE_MS = 2000;
// Beyond these the point is written as exactly as it is held.
constexpr int MOST_PLACES = 40;
constexpr long double LARGEST_FIXED = 1e15L;

const char keys_hint[] = "F1: keys";
const char no_pictures[] = "no pictures yet: PgDn PgDn Enter computes the overview (NEW)";
const char interrupt_note[] = "Print Screen to interrupt";
const char interrupt_menu_note[] = "interrupt menu: PgUp/PgDn and Enter choose, Esc goes on";

uint32_t computation_start_ms;
uint32_t waited_ms;  // time the computation spent in the interrupt menu
uint32_t wait_started_ms;
bool waiting;
bool computation_interruptible;
bool computing;
// A deep computation's share done of the whole, 0 ... 1; negative while an
// .orx picture is computed. Written by the deep progress calls below.
double deep_done = -1;
double deep_seconds_left = 0;
const char *deep_name = "";

void set_status(const std::string &text) {
    platform_set_status((text + " | " + keys_hint).c_str());
}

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

// 999998 as "999,998".
std::string grouped(unsigned long value) {
    std::string digits = std::to_string(value), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string smooth_note(void) {
    std::string text = smooth_colour_text();
    return text.empty() ? text : " | " + text;
}

std::string minutes_seconds(uint32_t ms) {
    uint32_t seconds = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

// The time left: the cells still to do at the average cost of the cells
// done so far. A uniform block records many cells at little cost, a
// computed cell one at a high cost; the average holds both, as if the rest
// of the picture mixed them as the part done so far does. Time spent in the
// interrupt menu is no cost.
std::string time_left(int cells, uint32_t working_ms) {
    if (cells < ESTIMATE_CELLS || cells >= TOTAL_CELLS || working_ms < ESTIMATE_MS)
        return "";
    uint64_t left_ms = static_cast<uint64_t>(working_ms) * (TOTAL_CELLS - cells) / cells;
    return ", about " + minutes_seconds(static_cast<uint32_t>(left_ms)) + " left";
}

// A deep picture's progress: the share done of the whole computation and
// the time the render estimates it still takes, once it has run a while.
std::string deep_share_and_time(uint32_t elapsed, uint32_t working_ms) {
    char text[80];
    std::snprintf(text, sizeof text, "%.1f%% done, %s elapsed", 100 * deep_done, minutes_seconds(elapsed).c_str());
    std::string result = text;
    if (deep_done > 0 && deep_done < 1 && working_ms >= ESTIMATE_MS && deep_seconds_left >= 0)
        result += ", about " + minutes_seconds(static_cast<uint32_t>(deep_seconds_left * 1000)) + " left";
    return result;
}

std::string cells_and_time(void) {
    uint32_t now = platform_milliseconds();
    uint32_t elapsed = now - computation_start_ms;
    uint32_t idle = waited_ms + (waiting ? now - wait_started_ms : 0);
    if (deep_done >= 0)
        return deep_share_and_time(elapsed, elapsed - idle);
    int cells = static_cast<int>(pool_cells);
    char text[80];
    std::snprintf(text, sizeof text, "%d of 1,600 cells, %s elapsed", cells,
                  minutes_seconds(elapsed).c_str());
    return text + time_left(cells, elapsed - idle);
}

std::string computed_picture(void) {
    return deep_done >= 0 ? shown(deep_name, PLATFORM_NAME_MAX) + " (deep)" : current_picture();
}

void show_progress(void) {
    std::string text = "computing " + computed_picture() + ": " + cells_and_time();
    if (computation_interruptible)
        text += std::string(" | ") + interrupt_note;
    set_status(text);
}

// The interrupt menu closed: the wait ends, the progress goes on.
void resume_progress(void) {
    waited_ms += platform_milliseconds() - wait_started_ms;
    waiting = false;
    platform_set_ticker(show_progress);
    show_progress();
}

}  // namespace

std::string shortest_decimal(long double value) {
    char text[64];
    return extended_to_decimal(value, text, sizeof text) ? std::string(text) : std::string();
}

int places_for_spacing(long double spacing) {
    int needed = static_cast<int>(std::ceil(-std::log10(spacing)));
    return (needed > 0 ? needed : 0) + 1;
}

std::string point_decimal(long double value, long double spacing) {
    if (!(spacing > 0) || !std::isfinite(spacing) || !(std::fabs(value) < LARGEST_FIXED))
        return shortest_decimal(value);
    int places = places_for_spacing(spacing);
    if (places > MOST_PLACES)
        return shortest_decimal(value);
    char text[80];
    std::snprintf(text, sizeof text, "%.*Lf", places, value);
    // "-0.000": a negative value too small to show is shown as 0.
    bool zero = true;
    for (const char *c = text; *c != 0; ++c)
        zero = zero && (*c == '-' || *c == '0' || *c == '.');
    return zero && text[0] == '-' ? std::string(text + 1) : std::string(text);
}

void status_file_menu(int16_t pictures) {
    if (pictures == 0) {
        platform_set_status((std::string(keys_hint) + " | " + no_pictures).c_str());
        return;
    }
    char folder[PLATFORM_NAME_MAX * 4];
    current_folder(folder, sizeof folder);
    char text[sizeof folder + 40];
    std::snprintf(text, sizeof text, "%s: %d picture%s", folder, pictures, pictures == 1 ? "" : "s");
    set_status(text);
}

void status_delete(const char *name, int16_t children) {
    std::string text = "delete " + shown(name, PLATFORM_NAME_MAX) + "? ";
    if (children == 0)
        text += "no picture here was zoomed from it";
    else if (children == 1)
        text += "1 picture here was zoomed from it";
    else
        text += std::to_string(children) + " pictures here were zoomed from it";
    set_status(text);
}

void status_work_mode(int16_t x, int16_t y) {
    std::string parent_file = shown_parent();
    std::string parent = !parent_file.empty() ? "from " + shown(parent_file.c_str(), PLATFORM_NAME_MAX)
                         : current_picture() == "ALL" ? std::string("the overview")
                                                      : std::string("no parent");
    // The very values the dipstick iterates, to the digits the spacing tells apart.
    std::string text = current_picture() + " (" + parent + ") | depth " + std::to_string(shown_depth());
    if (shown_is_deep())
        text += " | deep, level " + std::to_string(shown_level());
    text += " | palette " + std::to_string(shown_palette_number()) + " | " + shown_point_text(x, y) +
            " | x " + std::to_string(x) + ", y " + std::to_string(y) + " | spacing " + shown_spacing();
    if (!shown_is_deep() && at_end_stop(picture_header.step))
        text += " | end stop: D zooms on as a deep picture";
    set_status(text + smooth_note());
}

void status_copied(const std::string &line, RemakeKind kind) {
    std::string text = "copied: " + line;
    if (kind == REMAKE_NEAREST)
        text += " (no decimal centre gives this corner to the last bit: the nearest)";
    else if (kind == REMAKE_REFUSED)
        text += " (orxtool at refuses this square: its span is above 8 or past the end stop)";
    else if (kind == REMAKE_DEEP_STEP)
        text += " (the end stop: a deep picture of the 40-point square about the crosshair)";
    set_status(text);
}

void status_zoom_square(int16_t size, int16_t least) {
    std::string text = "zoom square " + std::to_string(size) + " points";
    if (size < least) {
        text += ": a deep picture takes " + std::to_string(least) + " or more; Down/Right grow it, Esc cancels";
    } else if (size == 0) {
        text += ": a single point; Down/Right grow it, Enter takes it, Esc cancels";
    } else if (shown_is_deep()) {
        text += ": magnification " + magnification(static_cast<long double>(PICTURE_SIDE) / size) +
                " (a deep picture of level " + std::to_string(shown_level()) + ")";
    } else {
        long double span = static_cast<long double>(size) * picture_header.step;
        text += ": magnification " + magnification(static_cast<long double>(PICTURE_SIDE) / size) +
                " (" + magnification(OVERVIEW_SPAN / span) + " from the overview)";
    }
    set_status(text);
}

void status_name_field(void) {
    set_status("naming the new picture: type its name, Enter accepts, an empty name cancels");
}

void status_depth_field(void) {
    set_status("depth of " + current_picture() + ": type 1 ... 32,000, Enter accepts");
}

void status_deep_depth_field(void) {
    set_status("depth of the deep picture " + current_picture() + ": type 1 ... 10,000,000, Enter accepts");
}

void status_replace(void) {
    set_status(current_picture() + " exists: Y replaces it, any other key asks for another name");
}

void status_begin(void) {
    set_status("compute " + current_picture() + "? Y begins, any other key cancels");
}

void status_cycling(bool paused) {
    set_status(paused ? "colour cycling paused: Tab goes on, Esc stops"
                      : "colour cycling: Tab pauses, Esc stops");
}

void status_dipstick(int16_t x, int16_t y, int32_t limit) {
    set_status("dipstick: iterating " + shown_point_text(x, y) + " up to " + grouped(static_cast<unsigned long>(limit)) + " times");
}

void status_end_stop(void) {
    set_status("end stop: 80-bit arithmetic zooms no finer here; any key goes back, then D zooms on "
               "as a deep picture");
}

void status_deep_end_reached(void) {
    set_status("deep end: a child would have its points less than 1e-100000 apart; any key goes back");
}

void status_refused(const std::string &why) { set_status("refused: " + why); }

void status_nucleus(const std::string &text) { set_status(text); }

void status_trace(const std::string &trail, bool has_parent) {
    set_status("tracing " + trail + (has_parent ? ": Enter for the next parent, Space to work on it"
                                                : ": the first of its chain; Space to work on it"));
}

void status_trace_failed(const char *child, const char *parent_file) {
    set_status("tracing stops: " + shown(child, NAME_SIZE) + "'s parent " + parent_file +
               " is missing or cannot be read");
}

void status_reset(void) {
    computation_start_ms = 0;
    waited_ms = 0;
    wait_started_ms = 0;
    waiting = false;
    computation_interruptible = false;
    computing = false;
    deep_done = -1;
    deep_name = "";
}

void status_deep_begin(const char *name, bool interruptible) {
    computation_start_ms = platform_milliseconds();
    waited_ms = 0;
    waiting = false;
    computation_interruptible = interruptible;
    deep_done = 0;
    deep_seconds_left = -1;
    deep_name = name;
    computing = true;
    show_progress();
    platform_set_ticker(show_progress);
}

void status_deep_progress(double done, double seconds_left) {
    deep_done = done < 0 ? 0 : done > 1 ? 1 : done;
    deep_seconds_left = seconds_left;
}

void status_deep_end(void) {
    platform_set_ticker(nullptr);
    computing = false;
    deep_done = -1;
}

Ticker pause_progress(void) {
    if (!computing)
        return nullptr;
    platform_set_ticker(nullptr);
    wait_started_ms = platform_milliseconds();
    waiting = true;
    set_status("computing " + computed_picture() + " waits: " + cells_and_time() + " | " +
               interrupt_menu_note);
    return resume_progress;
}

ComputeResult compute_with_progress(bool interruptible) {
    computation_start_ms = platform_milliseconds();
    waited_ms = 0;
    waiting = false;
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
