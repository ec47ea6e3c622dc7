// The deep render driven from the window. deep_render calls back on the
// calling thread with its progress; each call keeps the platform alive (so
// that a resize, F1 or Print Screen is answered at once) and tells the
// title how far the whole computation is. The interrupt menu's GO BACK
// clears keep_going, and the render is then abandoned.
#include "ui/deep_compute.h"

#include "display/panel.h"
#include "platform/platform.h"
#include "state/geometry.h"
#include "state/state.h"
#include "ui/interrupt_menu.h"
#include "ui/key_help.h"
#include "ui/status.h"

namespace {

// The share of the whole that each stage stands for, in order: the
// reference orbit, the first pass over the rows, and the passes over the
// points in doubt after it.
constexpr double REFERENCE_SHARE = 0.1, POINTS_SHARE = 0.8;

void show_stage(DeepStage stage, long done, long total) {
    double part = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
    double whole = stage == DEEP_STAGE_REFERENCE ? REFERENCE_SHARE * part
                   : stage == DEEP_STAGE_POINTS  ? REFERENCE_SHARE + POINTS_SHARE * part
                                                 : REFERENCE_SHARE + POINTS_SHARE + (1 - REFERENCE_SHARE - POINTS_SHARE) * part;
    status_deep_progress(whole);
    platform_keep_alive();
}

void draw_rows(const DeepPicture &picture) {
    for (int y = 0; y < PICTURE_POINTS; ++y)
        for (int x = 0; x < PICTURE_POINTS; ++x) {
            int32_t count = picture.counts[static_cast<size_t>(y) * PICTURE_POINTS + x];
            put_pixel(x + POINT_SCREEN_X, y + POINT_SCREEN_Y,
                      static_cast<uint8_t>(colour_of_count(count, picture.depth)));
        }
}

}  // namespace

DeepComputeResult compute_deep_picture(const DeepSquare &square, const char *name, bool drawn,
                                       bool interruptible, DeepPicture &picture, std::string &why) {
    DeepOptions options;
    options.smooth = true;
    options.progress = show_stage;
    keep_going = 1;
    if (interruptible) {
        set_print_screen_handler(interrupt_menu);
        use_help(HELP_COMPUTING);
    }
    status_deep_begin(name, interruptible);
    bool rendered = deep_render(square, PICTURE_POINTS, options, picture, why);
    status_deep_end();
    if (interruptible)
        set_print_screen_handler(saved_print_screen_vector);
    if (keep_going == 0)
        return DEEP_STOPPED;
    if (!rendered)
        return DEEP_FAILED;
    if (drawn)
        draw_rows(picture);
    return DEEP_COMPUTED;
}

namespace {

void keep_alive_while(DeepStage, long, long) { platform_keep_alive(); }

}  // namespace

int32_t deep_point_count(const DeepSquare &square, std::string &why) {
    DeepOptions options;
    options.progress = keep_alive_while;
    DeepPicture picture;
    if (!deep_render(square, 3, options, picture, why))
        return -1;
    return picture.counts[4];
}
