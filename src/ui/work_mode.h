// Work mode: the crosshair over one picture and the five-item menu (zoom,
// palette, colour cycling, dipstick, trace origin).
#pragma once

#include <cstdint>

// "<INSERT> to toggle cursor jump mode", on the note line whenever the cursor
// loop (or the zoom sizing) waits for a key.
extern const char work_prompt[];

enum WorkModeResult : int16_t {
    WORK_LEFT = 0,       // left with Esc
    WORK_ABANDONED = 2,  // back to the file menu after an abandoned computation
};
WorkModeResult work_mode(void);

// 1: one point per key, 0: twenty points. Written only by work mode.
extern int16_t jump_mode;

// Jump mode 1 and no menu item remembered, as in a fresh process.
void work_mode_reset(void);

// Insert: switches between steps of one point (jump_mode 1) and twenty (0).
void toggle_jump_mode(void);
// The cursor step of the current jump mode, in points.
int16_t jump_step(void);
