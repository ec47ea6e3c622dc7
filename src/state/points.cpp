// The painting of a square of picture points, shared by the engine's fills
// and the picture file reader.
#include "state/points.h"

void paint_points(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    for (int16_t x = x1; x < x2; ++x)
        for (int16_t y = y1; y < y2; ++y)
            draw_point(x, y, colour);
}
