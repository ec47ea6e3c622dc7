// The one interface between ORX and the machine: a 640 x 480 screen of 256
// indexed colours, the colour registers, the keyboard, the Print Screen
// request, picture files in the current folder, start-up memory and the end.
// Two backends implement it: SDL2 (the real program) and headless (tests, tools).
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

enum { SCREEN_WIDTH = 640, SCREEN_HEIGHT = 480 };

// ---- Screen -----------------------------------------------------------------

// attempt 0 is the primary way of opening the screen, 1 the fallback.
// Returns false on failure; platform_screen_error() then says why.
bool platform_open_screen(int attempt);
const char *platform_screen_error(void);
// Leaves graphics mode (closes the window); harmless when not open.
void platform_close_screen(void);

// Pixels outside the screen are ignored on writing and read as colour 0.
void put_pixel(int x, int y, uint8_t colour);
uint8_t get_pixel(int x, int y);
// One-pixel line, both ends included.
void platform_line(int x1, int y1, int x2, int y2, uint8_t colour);
// Solid rectangle, both corners included (any corner order).
void platform_bar(int x1, int y1, int x2, int y2, uint8_t colour);

// Colour registers hold 6-bit components (0 ... 63).
// A component as 8 bits on a display or in a PNG: 0 stays 0, 63 becomes 255.
inline uint8_t widen_colour(uint8_t six_bit) {
    uint8_t v = six_bit & 63;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}
void set_colour_register(int reg, uint8_t red, uint8_t green, uint8_t blue);
// rgb holds count entries of three bytes (red, green, blue) for registers
// first ... first + count - 1.
void set_colour_registers(const uint8_t *rgb, int first, int count);

// ---- Keyboard -----------------------------------------------------------------

// One key code 0 ... 255 without echo, waiting for it. An extended key gives
// 0 and then its scan code (Up 72, Down 80, Left 75, Right 77, PgUp 73,
// PgDn 81, Insert 82, Home 71, End 79, Delete 83, F1-F10 59-68, F12 134).
int read_key(void);
// Whether a key code is waiting to be read.
bool key_waiting(void);

// ---- The window around the screen ---------------------------------------------------

// A line about what the program is doing, for the window's title; the
// desktop passes on at most a few changes a second. A screenshot's own
// notice ("saved screen003.png", or why not) stands in its place for a few
// seconds.
void platform_set_status(const char *text);
// The keys of the screen shown, for the help that F1 opens over the screen:
// a heading line, then one line per key, the key and what it does parted by
// a tab. The text is copied. F1 itself never reaches the program, nor does
// the key that closes the help.
void platform_set_help(const char *text);
// The glyphs the help is written in: count glyphs of 16 rows, bit 0 the
// leftmost pixel. The table must stay in place.
void platform_set_font(const uint8_t *glyphs, int count);
// Called a few times a second from inside the drawing calls and key waits,
// while the program is busy or waiting (nullptr: none).
typedef void (*Ticker)(void);
void platform_set_ticker(Ticker tick);
// Puts the text on the desktop's clipboard, for pasting elsewhere.
void platform_set_clipboard(const char *text);
// A clock in milliseconds from an arbitrary start.
uint32_t platform_milliseconds(void);

// ---- Mouse ------------------------------------------------------------------------------------

enum { INPUT_MOUSE = 256 };
enum MouseKind { MOUSE_CLICK, MOUSE_DOUBLE_CLICK, MOUSE_WHEEL };
// Where on the 640 x 480 screen the left button was pressed (twice for a
// double click; the first press came as a click), or the wheel turned
// (wheel > 0 away from the user, one per notch). Only a double click comes
// from off the screen too (the border around it), at (-1, -1).
struct MouseEvent {
    MouseKind kind;
    int x, y;
    int wheel;
};
// As read_key, but while it waits the mouse on the screen counts as well:
// INPUT_MOUSE then stands for the event that last_mouse_event() gives. Keys
// typed ahead come first. Mouse events arrive only while a read_input waits,
// so no click made elsewhere is answered later.
int read_input(void);
MouseEvent last_mouse_event(void);

// ---- Print Screen request -------------------------------------------------------

// A handler runs synchronously inside whatever drawing call or key wait the
// program is in, as an interrupt would; a request arriving while a handler
// runs is dropped.
typedef void (*PrintScreenHandler)(void);
PrintScreenHandler get_print_screen_handler(void);
void set_print_screen_handler(PrintScreenHandler handler);
// For long stretches without drawing (waiting for the worker threads): lets
// the backend keep the window alive and deliver a Print Screen request from
// inside this call, as a drawing call would. Cheap enough to call often.
void platform_keep_alive(void);
// The key's ordinary meaning: a PNG of the whole screen in the current
// folder under a new name (screen001.png, ...) that never overwrites a file.
void platform_screenshot(void);

// ---- Files ---------------------------------------------------------------------

enum { PLATFORM_NAME_MAX = 256 };

// The regular, non-hidden files of the current folder whose names end in
// ".orx" or ".orxd" in any case and that can be opened for reading, in alphabetical
// order; at most max_names of them.
// Returns how many were stored.
int find_picture_files(char (*names)[PLATFORM_NAME_MAX], int max_names);

struct PlatformFile;

// A name is a plain file name in the current folder (no path separator, not
// "." or ".."); anything else is refused. It is resolved without regard to
// case: an exact match first, otherwise the one file matching ignoring case.
PlatformFile *file_open_read(const char *name);
// A path as given (the command-line tools), a regular file only.
PlatformFile *file_open_path(const char *path);
// The font and other data files: the current folder first, then the
// program's own folder, then ../share/orx beside it, then the data folder of
// the prefix the program was built for.
PlatformFile *file_open_data(const char *name);
// Replaces the program's data folder (nullptr: back to the default), so that
// tests can look for data files where there are none.
void file_set_data_folder(const char *folder);
// Only a regular file opens: a FIFO, a device or a folder is refused at
// once, as a missing file is.
// Reads up to n bytes; returns how many were read.
long file_read(PlatformFile *file, void *buffer, long n);
void file_close(PlatformFile *file);

// Writing never destroys a file: file_create writes to a temporary file
// beside its target (the name resolved as for reading, else as given, its
// symbolic links followed); file_commit flushes it to disk and renames it
// over the target; file_discard removes it. Both close the file.
PlatformFile *file_create(const char *name);
bool file_write(PlatformFile *file, const void *buffer, long n);
bool file_commit(PlatformFile *file);
void file_discard(PlatformFile *file);

bool file_delete(const char *name);

// Writing to a path as given (the command-line tools) never destroys a file
// either: temporary_create makes a hidden temporary file beside the file
// path names (see output_target), puts its name in temp and returns its
// descriptor (-1, reason noted); temporary_publish gives it a new file's
// mode and renames it over that file (an existing one that is no regular
// file is refused), temporary_discard removes it; both forget it. Until then
// discard_unfinished_writes removes it. The caller closes the descriptor.
int temporary_create(const char *path, char temp[PATH_MAX]);
bool temporary_publish(const char *temp, const char *path);
void temporary_discard(const char *temp);
// The bytes made whole in a temporary of temporary_create beside path
// (written, flushed to disk and closed; its name in temp), left for
// temporary_publish or temporaries_publish; false (reason noted, nothing
// left) when they cannot be.
bool temporary_write(const char *path, const void *bytes, long n, char temp[PATH_MAX]);
// The bytes whole to an open descriptor (a standard stream); false (reason
// noted) when they cannot be.
bool descriptor_write(int fd, const void *bytes, long n);
// Several temporaries of temporary_create published as one: each renamed
// over its file, in order, the last one last (the commit); when a rename
// fails, those done are undone (the old file back, or none where there was
// none) and every temporary is removed. A signal that would end the program
// meanwhile waits until the renames are over (see signal_may_end_now).
bool temporaries_publish(const char *const *temps, int n);
// For a signal handler that ends the program: false while temporaries are
// being renamed (the signal is raised again once they are), so that a
// program ended by a signal leaves a publication whole or not begun.
bool signal_may_end_now(int signal_number);
// For the tests: called after each rename of temporaries_publish but the last.
void set_between_renames_hook(void (*hook)(int renamed));
// The file a write to path replaces: path itself, or the file at the end of
// its symbolic links (a relative link read from the link's own folder), so
// that a link is never replaced by a file. False (reason noted) for a link
// to a file that does not exist, a loop, or a path too long.
bool output_target(const char *path, char target[PATH_MAX]);
// Removes the temporary file of every write neither committed nor discarded
// (pictures, PNGs, the files of temporary_create); safe in a signal handler,
// so that a program stopped by a signal leaves none behind.
void discard_unfinished_writes(void);

// The current folder's path, cut to fit the buffer; empty when unknown.
void current_folder(char *path, int size);
// Whether the name is in use in the current folder (resolved as for
// reading), whatever kind of file it names.
bool file_exists(const char *name);
// A path the user typed, its file name found as plain names are: as given
// when it exists, else the one entry of its folder that matches ignoring
// case, whose name is written over the path's last part in place (the two
// differ only in case). False, the path unchanged, when there is neither.
bool file_find_path(char *path);
// Whether two names reach the same file, symbolic links followed.
bool files_same(const char *a, const char *b);
// The system's reason for the last file call that failed ("No space left on
// device"); empty before any failure.
const char *file_error(void);
// The reason the next file_error() gives (a write made outside these calls).
void note_file_error(const char *reason);

// ---- PNG pictures ------------------------------------------------------------------

// A text chunk: keyword (1 ... 79 Latin-1 characters) and its text. A PNG
// takes at most PNG_TEXT_MAX of them; the rest are left out.
struct PngTextEntry {
    const char *keyword;
    const char *text;
};
enum { PNG_TEXT_MAX = 32 };

// An indexed picture as an 8-bit RGB PNG; palette holds 256 entries of 6-bit
// red, green, blue. path is used as given (command-line tools, screenshots).
// The PNG goes to a temporary file in path's folder that replaces path only
// when complete; an existing path that is not a regular file is refused.
bool write_png_indexed(const char *path, int width, int height,
                       const uint8_t *pixels, int stride,
                       const uint8_t *palette,
                       const PngTextEntry *text = nullptr, int text_count = 0);
// rgb holds height rows of width red, green, blue bytes; written as
// write_png_indexed is.
bool write_png_rgb(const char *path, int width, int height, const uint8_t *rgb,
                   const PngTextEntry *text, int text_count);
// The same PNG made whole in a temporary file of temporary_create (its name
// in temp) and left there for temporary_publish or temporaries_publish;
// false (reason noted, nothing left) when it cannot be made.
bool write_png_rgb_temporary(const char *path, char temp[PATH_MAX], int width, int height,
                             const uint8_t *rgb, const PngTextEntry *text, int text_count);
// The same PNG to an open descriptor (standard output), written as it is made.
bool write_png_rgb_fd(int fd, int width, int height, const uint8_t *rgb,
                      const PngTextEntry *text, int text_count);
// Calls take for every text chunk ahead of the pixels; false when the file
// cannot be read as a PNG (also when it is not a regular file).
typedef void (*PngTextReader)(const char *keyword, const char *text, void *context);
bool read_png_text(const char *path, PngTextReader take, void *context);

// What a screenshot says about itself: the program's source is asked right
// before each screenshot is written; it points *text at its entries (kept
// by the program until the next call) and returns how many. None by default.
typedef int (*ScreenshotTextSource)(const PngTextEntry **text);
void set_screenshot_text_source(ScreenshotTextSource source);

// ---- The user's pictures folder ------------------------------------------------------

// Makes "ORX" in the user's pictures folder (XDG_PICTURES_DIR of
// user-dirs.dirs, else ~/Pictures), with any folder missing on the way, the
// current folder. folder receives its path, also on failure when it is known;
// false with errno set when it cannot be made or entered.
bool enter_user_pictures_folder(char *folder, size_t size);
// The pictures folder that the text of a user-dirs.dirs file names for the
// home folder, as enter_user_pictures_folder takes it (~/Pictures when the
// text names none it can use); for the tests and the fuzz target.
void pictures_folder_from_text(const std::string &text, const char *home, char *folder, size_t size);

// ---- Memory and the end ------------------------------------------------------------

// The start-up allocations; nullptr when refused.
void *far_alloc(size_t bytes);
void far_free(void *block);

// Text to standard output (graphics mode is left first by the callers).
void platform_print(const char *text);
// A line for the user running the program from a terminal (standard error),
// beside what the screen shows: why a save failed, for instance.
void platform_report(const char *text);
// Waits for a key on the terminal when standard input is one; else returns.
void platform_wait_console_key(void);
// Leaves graphics mode and ends the program with the status.
[[noreturn]] void platform_exit(int status);
