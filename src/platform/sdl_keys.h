// How desktop key events become the program's PC key codes, and the small
// buffer that holds codes while the program is busy. Pure functions over SDL's
// key symbols, so that the mapping is tested without a window.
#pragma once

#include <SDL.h>

// What one SDL key press means to the program.
enum KeyAction {
    KEY_IGNORED,       // nothing (a printable key: its text event carries it)
    KEY_PLAIN,         // one code
    KEY_EXTENDED,      // 0 and then a scan code
    KEY_FULLSCREEN,    // the window's own: toggle fullscreen, not passed on
    KEY_PRINT_SCREEN,  // the Print Screen request
};

struct KeyMapping {
    KeyAction action;
    int code;          // the plain code or the scan code
};

// A key press (also a repeat) with its modifier state.
KeyMapping map_key_down(SDL_Keycode key, Uint16 modifiers);
// A typed text (UTF-8): the code of a single character 32 ... 126, else -1.
int map_text_input(const char *text);

// The keys typed ahead, as a PC holds them: room for 15 keys of two codes
// (a plain key takes one); an extended key goes in whole or not at all, so
// that a read never meets a scan code without its 0.
enum { KEY_BUFFER_CODES = 30 };
struct KeyBuffer {
    unsigned char codes[KEY_BUFFER_CODES];
    int head;
    int count;
};

void key_buffer_clear(KeyBuffer *buffer);
// Adds the key's codes; false (nothing added) when they do not all fit.
bool key_buffer_push(KeyBuffer *buffer, const KeyMapping &key);
bool key_buffer_empty(const KeyBuffer *buffer);
// The oldest code; -1 when empty.
int key_buffer_pop(KeyBuffer *buffer);
// earlier's codes go in front of buffer's, as far as room allows; the newest
// codes are the ones dropped, an extended key whole.
void key_buffer_put_back(KeyBuffer *buffer, const KeyBuffer *earlier);
