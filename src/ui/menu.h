// What every menu of the menu area shares: the key codes they answer, and
// the geometry: item k's text at (415, 351 + 23k), its bar
// (413, 347 + 23k)-(633, 361 + 23k), the footer.
#pragma once

#include <cstdint>

// The key codes the menus and dialogues answer. An extended key arrives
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

// Item k plain (bar 0, text colour_text) or highlighted (bar colour_frame,
// text colour_background).
void draw_menu_item(int16_t k, const char *text, bool highlighted);
// Draws items 0 ... count - 1 plain and the "   PgUp/PgDn TO SELECT" footer.
void draw_menu(const char *const *items, int16_t count);
// Moves a menu's highlight from *remembered to item and remembers item.
void mark_menu_item(const char *const *items, int16_t *remembered, int16_t item);
// PgUp and PgDn over a menu of count items, wrapping around: moves *item
// and its highlight. False (nothing done) for any other key.
bool step_menu_item(int key, const char *const *items, int16_t count, int16_t *mark, int16_t *item);
// Messages at (70, 60) on the note line.
void show_note(const char *text, uint8_t colour);
void erase_note(const char *text);
