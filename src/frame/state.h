// The state shared by the whole program: the one picture header, the names,
// the engine's tables, the cell index and the record pool. Plain globals,
// as every subsystem reads and writes them directly.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/platform.h"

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

extern PictureHeader picture_header;
extern char current_name[NAME_SIZE];
extern char fatal_message[FATAL_MESSAGE_SIZE];

// Written by the interrupt menu while the computation is suspended inside a
// platform call, so it is read afresh at every test.
extern volatile int16_t keep_going;
extern int16_t jump_mode;         // 1: one point per key, 0: twenty points
extern int16_t current_palette;   // palette the next change shows, 0 ... 5

// Engine tables, indexed [x / 10][y / 10]; entries 0 ... 40 used. Never cleared.
extern int16_t NodeValues[50][50];
extern int8_t EdgeRuns[50][50][2];   // [0]: column run, [1]: row run ending at the node
enum { GRID_LINE = 401 };            // values per line of GridRows / GridColumns
extern int16_t *GridRows;            // line y / 10 holds point (x, y) at entry x
extern int16_t *GridColumns;         // line x / 10 holds point (x, y) at entry y
extern int16_t BottomEdge[410];      // row y = 400
extern int16_t RightEdge[410];       // column x = 400

// Where a cell's record begins in the pool; block -1, position -1: none.
struct PoolPosition {
    int16_t block;
    int32_t position;
};
extern PoolPosition CellIndex[50][50];

enum { POOL_BLOCKS = 6, POOL_BLOCK_BYTES = 60500, POOL_LAST_POSITION = 30000 };
extern int16_t *RecordPool[POOL_BLOCKS];

// Allocation 9: four 500-byte buffers for the pixels under the crosshairs.
enum { LINE_SAVE_BYTES = 3000 };
extern uint8_t *line_save_buffers;

// The Print Screen handler in force at start-up.
extern PrintScreenHandler saved_print_screen_vector;

// Interface colours, the same in every palette.
enum : uint8_t {
    colour_label = 251,
    colour_background = 252,
    colour_text = 253,
    colour_accent = 254,
    colour_frame = 255,
};
