// The placing of the screen in the window and the inverse mapping used for
// the mouse, kept apart from SDL so that both are tested as arithmetic.
#include "platform/scale.h"

#include <cmath>

#include "platform/platform.h"

ScreenPlace place_screen(int width, int height) {
    ScreenPlace place{};
    // 4:3: the side that limits decides, the other gets the black bars.
    if (static_cast<long>(width) * SCREEN_HEIGHT <= static_cast<long>(height) * SCREEN_WIDTH) {
        place.width = width;
        place.height = static_cast<int>(static_cast<long>(width) * SCREEN_HEIGHT / SCREEN_WIDTH);
    } else {
        place.height = height;
        place.width = static_cast<int>(static_cast<long>(height) * SCREEN_WIDTH / SCREEN_HEIGHT);
    }
    if (place.width < 1 || place.height < 1) {
        place.width = place.width < 1 ? 1 : place.width;
        place.height = place.height < 1 ? 1 : place.height;
    }
    place.x = (width - place.width) / 2;
    place.y = (height - place.height) / 2;
    place.upscale = (place.width + SCREEN_WIDTH - 1) / SCREEN_WIDTH;
    if (place.upscale < 1)
        place.upscale = 1;
    place.whole = place.width == place.upscale * SCREEN_WIDTH &&
                  place.height == place.upscale * SCREEN_HEIGHT;
    return place;
}

bool screen_point_at(const ScreenPlace &place, double px, double py, int *x, int *y) {
    const double width = SCREEN_WIDTH, height = SCREEN_HEIGHT;
    double sx = std::floor((px - place.x) * width / place.width);
    double sy = std::floor((py - place.y) * height / place.height);
    if (sx < 0 || sy < 0 || sx >= width || sy >= height)
        return false;
    *x = static_cast<int>(sx);
    *y = static_cast<int>(sy);
    return true;
}
