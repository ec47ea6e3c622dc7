// The state that several subsystems write: the one picture header, the
// names, the fatal message, the stop flag, the picture's two outer edges and
// the Print Screen handler. Everything with a single owner is declared beside
// that owner instead (engine/tables.h, store/pool.h, display/palette.h,
// ui/work_mode.h, ui/crosshair.h).
#pragma once

#include <cstdint>
#include <limits>

#include "platform/platform.h"
#include "state/colours.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "ORX needs long double to be the x87 80-bit extended type "
              "(64-bit significand): build on x86-64 with GCC or Clang");

// The picture being shown, computed or (in the file menu) browsed. On disk
// it is 68 bytes (store/picture_file.h converts); in memory the extended
// values are long double.
struct PictureHeader {
    long double left;      // real part of column x = 0
    long double top;       // imaginary part of row y = 0
    long double span;      // side of the square region
    long double step;      // distance between neighbouring points
    int16_t depth;         // iteration limit 1 ... 32000
    int16_t origin_x;      // zoom square's corner in the parent picture
    int16_t origin_y;
    int16_t origin_size;   // the square's side, negated (<= 0)
    char parent_name[20];  // zero-terminated; bytes after the zero are kept as they are
};

enum { NAME_SIZE = 20 };          // current_name and parent_name, terminator included
enum { FATAL_MESSAGE_SIZE = 80 }; // room for the open-failure text with any 19-character name

// Written by the engine's region setup, the picture file readers and the ui
// (new pictures, zooms, tracing); read by every layer that shows a picture.
extern PictureHeader picture_header;
// Written by the file menu, the zoom dialogue and the picture loader.
extern char current_name[NAME_SIZE];
// Written by fatal_error and by the callers that build its text first (the
// picture file readers, the file menu); read by orxtool after a fatal end.
extern char fatal_message[FATAL_MESSAGE_SIZE];

// Set by the ui before a computation and cleared by the interrupt menu
// while the computation is suspended inside a platform call, so the engine
// reads it afresh at every test.
extern volatile int16_t keep_going;

// Row y = 400 and column x = 400: written by the engine's edge scanners and
// by the picture loader, read by the picture writer.
extern int16_t BottomEdge[410];
extern int16_t RightEdge[410];

// The Print Screen handler in force at start-up (written by start-up), put
// back by the ui after every computation.
extern PrintScreenHandler saved_print_screen_vector;

// The shared state as a fresh process has it (all zero).
void state_reset(void);

// The program's fatal end (defined with start-up in frame/): the text on the
// note line, a key, graphics mode left, status 0. Declared here because every
// layer may need it and none below the frame may depend on the frame.
[[noreturn]] void fatal_error(const char *text);
