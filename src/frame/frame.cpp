// The program's large buffers, made once at start-up, and its fatal end on
// the note line.
#include "frame/frame.h"

#include <cstdio>
#include <cstring>

#include "display/panel.h"
#include "engine/tables.h"
#include "state/state.h"
#include "store/pool.h"
#include "ui/crosshair.h"

namespace {

// Leaves graphics mode and prints the numbered memory message.
[[noreturn]] void out_of_memory(int allocation) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "\n%dORX requiers aprox. 450KB of RAM. \nYou might want to take off some TSR's.\n",
                  allocation);
    platform_close_screen();
    platform_print(text);
    platform_exit(0);
}

void *allocate(int allocation, size_t bytes) {
    void *block = far_alloc(bytes);
    if (block == nullptr)
        out_of_memory(allocation);
    return block;
}

}  // namespace

// The number in the memory message says which buffer failed: 1 ... 5 pool
// blocks 1 ... 5, 6 and 7 the grid lines, 8 pool block 0, 9 the line-save
// buffers. Users know that order and numbering, so they are kept.
void allocate_buffers(void) {
    for (int block = 1; block <= 5; ++block)
        RecordPool[block] = static_cast<int16_t *>(allocate(block, POOL_BLOCK_BYTES));
    GridRows = static_cast<int16_t *>(allocate(6, GRID_BUFFER_BYTES));
    GridColumns = static_cast<int16_t *>(allocate(7, GRID_BUFFER_BYTES));
    RecordPool[0] = static_cast<int16_t *>(allocate(8, POOL_BLOCK_BYTES));
    line_save_buffers = static_cast<uint8_t *>(allocate(9, LINE_SAVE_BYTES));
}

// The message stays in fatal_message after the end, so that a command-line
// run can still report why the program stopped.
void fatal_error(const char *text) {
    if (text != fatal_message)
        std::snprintf(fatal_message, sizeof fatal_message, "%s", text);
    draw_note_line(fatal_message, 0);
    read_key();
    platform_close_screen();
    platform_exit(0);
}
