// The grid-line scanners: one row or column computed point by point, with
// the node values and the uniform runs that the block test reads.
#pragma once

#include <cstdint>

void scan_row(int16_t x1, int16_t y, int16_t x2);
void scan_column(int16_t x, int16_t y1, int16_t y2);
void scan_bottom_edge(int16_t x1, int16_t y, int16_t x2);
void scan_right_edge(int16_t x, int16_t y1, int16_t y2);

// Several scans as one batch: queued in the order they are to be applied
// (at most ten, at most BATCH_CAPACITY points), then run_scans iterates all
// their points and applies each scan as if it had been scanned alone.
void queue_row(int16_t x1, int16_t y, int16_t x2);
void queue_column(int16_t x, int16_t y1, int16_t y2);
void queue_bottom_edge(int16_t x1, int16_t y, int16_t x2);
void queue_right_edge(int16_t x, int16_t y1, int16_t y2);
void run_scans(void);
