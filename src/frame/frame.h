// The program's frame: the start-up sequence, the start-up allocations and
// the fatal end (declared in state/state.h, as every layer may call it).
// Quitting belongs to the file menu (ui/file_menu.h).
#pragma once

// Runs the whole start-up sequence and then the file menu; never returns.
[[noreturn]] void orx_main(void);

// Start-up steps before the file menu: screen and font, palettes, title
// screen and panel, work area, buffers, worker threads, cell index, Print
// Screen vector.
void startup_sequence(void);

// The nine far allocations of start-up; on a failure the numbered memory
// message is printed and the program ends with status 0.
void allocate_buffers(void);

