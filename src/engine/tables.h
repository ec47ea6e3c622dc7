// The engine's tables: the grid-node values and uniform runs that the block
// test reads, and the two grid-line buffers the scanners fill. Written only
// by the engine (the buffers are allocated at start-up); never cleared
// between pictures, since every entry is written before it is read.
#pragma once

#include <cstdint>

#include "state/geometry.h"

// Indexed [x / 10][y / 10]; entries 0 ... 40 used.
extern int16_t NodeValues[50][50];
extern int8_t EdgeRuns[50][50][2];   // [0]: column run, [1]: row run ending at the node

constexpr int GRID_LINE = PICTURE_POINTS;  // values per line of GridRows / GridColumns
enum { GRID_BUFFER_BYTES = 33000 };  // each of the two buffers
extern int16_t *GridRows;            // line y / 10 holds point (x, y) at entry x
extern int16_t *GridColumns;         // line x / 10 holds point (x, y) at entry y

// Node values and runs as a fresh process has them (zero); the buffers'
// pointers are left alone, as they belong to whoever allocated them.
void engine_tables_reset(void);
