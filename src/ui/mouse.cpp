// Mouse events in the screens' own terms: picture points and menu items.
#include "ui/mouse.h"

#include "platform/keys.h"
#include "state/geometry.h"
#include "ui/menu.h"

bool mouse_picture_point(const MouseEvent &event, int16_t *x, int16_t *y) {
    int px = event.x - POINT_SCREEN_X, py = event.y - POINT_SCREEN_Y;
    if (px < 0 || py < 0 || px > LAST_POINT || py > LAST_POINT)
        return false;
    *x = static_cast<int16_t>(px);
    *y = static_cast<int16_t>(py);
    return true;
}

int mouse_on_menu(const MouseEvent &event, const char *const *items, int16_t count,
                  int16_t *mark, int16_t *item) {
    int16_t k = menu_item_at(event.x, event.y, count);
    if (k < 0 || event.kind == MOUSE_WHEEL)
        return -1;
    *item = k;
    mark_menu_item(items, mark, k);
    return event.kind == MOUSE_DOUBLE_CLICK ? KEY_ENTER : -1;
}
