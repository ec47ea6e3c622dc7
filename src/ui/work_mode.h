// Work mode: the crosshair over one picture and the five-item menu (zoom,
// palette, colour cycling, dipstick, trace origin).
#pragma once

#include <cstdint>

// 0 left with Esc, 2 back to the file menu after an abandoned computation.
int16_t work_mode(void);
