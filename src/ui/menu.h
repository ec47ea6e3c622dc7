// The geometry shared by every menu of the menu area: item k's text at
// (415, 351 + 23k), its bar (413, 347 + 23k)-(633, 361 + 23k), the footer.
#pragma once

#include <cstdint>

// Item k plain (bar 0, text colour_text) or highlighted (bar colour_frame,
// text colour_background).
void draw_menu_item(int16_t k, const char *text, bool highlighted);
// Draws items 0 ... count - 1 plain and the "   PgUp/PgDn TO SELECT" footer.
void draw_menu(const char *const *items, int16_t count);
// Moves a menu's highlight from *remembered to item and remembers item.
void mark_menu_item(const char *const *items, int16_t *remembered, int16_t item);
// Messages at (70, 60) on the note line.
void show_note(const char *text, uint8_t colour);
void erase_note(const char *text);
