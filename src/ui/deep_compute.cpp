// The deep render driven from the window. deep_render calls back on the
// calling thread with its progress; each call keeps the platform alive (so
// that a resize, F1 or Print Screen is answered at once) and tells the
// title how far the whole computation is. The interrupt menu's GO BACK
// clears keep_going, and the render's cancel test then ends it.
#include "ui/deep_compute.h"

#include "display/panel.h"
#include "platform/platform.h"
#include "state/geometry.h"
#include "state/state.h"
#include "ui/interrupt_menu.h"
#include "ui/key_help.h"
#include "ui/status.h"

namespace {

// What the callbacks work on: the picture being filled and whether its rows
// are drawn.
struct Render {
    const DeepPicture *picture;
    int32_t depth;
    bool drawn;
};

void show_whole(void *, const DeepProgress &progress) {
    status_deep_progress(progress.fraction, progress.seconds_left);
    platform_keep_alive();
}

// Polled between runs of work: the window answers meanwhile, and GO BACK
// ends the render.
bool go_back_chosen(void *) {
    platform_keep_alive();
    return keep_going == 0;
}

void draw_rows(void *context, int first, int end) {
    const Render &r = *static_cast<const Render *>(context);
    platform_keep_alive();
    if (!r.drawn)
        return;
    for (int y = first; y < end && y < PICTURE_POINTS; ++y)
        for (int x = 0; x < PICTURE_POINTS; ++x) {
            int32_t count = r.picture->counts[static_cast<size_t>(y) * PICTURE_POINTS + x];
            put_pixel(x + POINT_SCREEN_X, y + POINT_SCREEN_Y, static_cast<uint8_t>(colour_of_count(count, r.depth)));
        }
}

}  // namespace

DeepComputeResult compute_deep_picture(const DeepSquare &square, const char *name, bool drawn,
                                       bool interruptible, DeepPicture &picture, std::string &why) {
    Render render{&picture, square.depth, drawn};
    DeepOptions options;
    options.smooth = true;
    options.context = &render;
    options.progress = show_whole;
    options.cancel = go_back_chosen;
    options.rows_done = draw_rows;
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
    if (keep_going == 0 || picture.cancelled)
        return DEEP_STOPPED;
    return rendered ? DEEP_COMPUTED : DEEP_FAILED;
}

namespace {

void keep_alive_while(void *, const DeepProgress &) { platform_keep_alive(); }

}  // namespace

int32_t deep_point_count(const DeepSquare &square, std::string &why) {
    DeepOptions options;
    options.progress = keep_alive_while;
    DeepPicture picture;
    if (!deep_render(square, 3, options, picture, why))
        return -1;
    return picture.counts[4];
}
