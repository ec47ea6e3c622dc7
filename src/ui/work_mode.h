// Work mode: the crosshair over one picture and the five-item menu (zoom,
// palette, colour cycling, dipstick, trace origin).
#pragma once

#include <cstdint>

// The key codes work mode and its dialogues answer. An extended key arrives
// as 0 and its scan code; the 0 matches nothing, so the plain character with
// the scan code's value acts as that key.
enum : int {
    KEY_BACKSPACE = 8,
    KEY_ENTER = 13,
    KEY_ESC = 27,
    KEY_SPACE = 32,
    KEY_UP = 72,
    KEY_PGUP = 73,
    KEY_LEFT = 75,
    KEY_RIGHT = 77,
    KEY_DOWN = 80,
    KEY_PGDN = 81,
    KEY_INSERT = 82,
};

// "<INSERT> to toggle cursor jump mode", on the note line whenever the cursor
// loop (or the zoom sizing) waits for a key.
extern const char work_prompt[];

// The item the work-mode menu drew highlighted last (0 at program start).
extern int16_t work_menu_mark;

// 0 left with Esc, 2 back to the file menu after an abandoned computation.
int16_t work_mode(void);

// PgUp and PgDn over a menu of count items, wrapping around: moves *item
// and its highlight. False (nothing done) for any other key.
bool step_menu_item(int key, const char *const *items, int16_t count, int16_t *mark, int16_t *item);

// Insert: switches between steps of one point (jump_mode 1) and twenty (0).
void toggle_jump_mode(void);
// The cursor step of the current jump mode, in points.
int16_t jump_step(void);
