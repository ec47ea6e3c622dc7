// The computation driver: the four outer lines, then the fixed quadtree of
// 400, 200, 100 and 50-point blocks. A block with a uniform border is painted
// and recorded without iterating its inside; a 50 block that is not is
// finished cell by cell. The only place a stop is honoured is inside a split
// 100 block, before each of its four quarters.
#include "engine/compute.h"

#include "engine/iterate.h"
#include "engine/scan.h"
#include "engine/tables.h"
#include "engine/workers.h"
#include "state/geometry.h"
#include "state/points.h"
#include "state/state.h"
#include "store/pool.h"

namespace {

enum { STOP_BLOCK = 100, SMALLEST_BLOCK = 50 };
enum { COLUMN_RUN = 0, ROW_RUN = 1 };
enum { BLOCK_CELLS = 25, INNER_POINTS = 81 };

int8_t column_run(int16_t x, int16_t y) { return EdgeRuns[x / CELL_SIDE][y / CELL_SIDE][COLUMN_RUN]; }
int8_t row_run(int16_t x, int16_t y) { return EdgeRuns[x / CELL_SIDE][y / CELL_SIDE][ROW_RUN]; }
int16_t node_value(int16_t x, int16_t y) { return NodeValues[x / CELL_SIDE][y / CELL_SIDE]; }

// One block of the traversal and, unless it is uniform, its quarters in the
// order top-left, top-right, bottom-left, bottom-right. keep_going is read
// afresh before each quarter of a split 100 block and nowhere else.
ComputeResult handle_block(int16_t x, int16_t y, int16_t side) {
    const int16_t x2 = static_cast<int16_t>(x + side), y2 = static_cast<int16_t>(y + side);
    if (test_block(x, y, x2, y2) == BLOCK_UNIFORM) {
        fill_block(x, y, x2, y2);
        return COMPUTE_COMPLETED;
    }
    if (side == SMALLEST_BLOCK) {
        compute_block(x, y);
        return COMPUTE_COMPLETED;
    }
    split_block(x, y, x2, y2);
    const int16_t half = static_cast<int16_t>(side / 2);
    for (int quarter = 0; quarter < 4; ++quarter) {
        if (side == STOP_BLOCK && keep_going == 0)
            return COMPUTE_STOPPED;
        const int16_t qx = static_cast<int16_t>(x + (quarter % 2) * half);
        const int16_t qy = static_cast<int16_t>(y + (quarter / 2) * half);
        if (handle_block(qx, qy, half) == COMPUTE_STOPPED)
            return COMPUTE_STOPPED;
    }
    return COMPUTE_COMPLETED;
}

PointBatch cell_points;

// The 81 inner points of a cell, a outer and b inner, with c of the point
// itself; their progress pixels show what is being iterated.
void queue_cell(int16_t x, int16_t y) {
    for (int16_t a = 1; a < CELL_SIDE; ++a)
        for (int16_t b = 1; b < CELL_SIDE; ++b) {
            const int16_t px = static_cast<int16_t>(x + a), py = static_cast<int16_t>(y + b);
            draw_point(px, py, colour_text);
            batch_add(cell_points, point_re(px), point_im(py));
        }
}

// How costly a cell's inner points are likely to be: the counts of its
// first column and row, which the line tables already hold.
long cell_cost(int16_t x, int16_t y) {
    const int16_t *column = GridColumns + (x / CELL_SIDE) * GRID_LINE;
    const int16_t *row = GridRows + (y / CELL_SIDE) * GRID_LINE;
    long cost = 0;
    for (int k = 0; k < CELL_SIDE; ++k)
        cost += column[y + k] + row[x + k];
    return cost;
}

// The queued cells' points handed out costliest cell first, so that the
// last points of the batch, which the threads wait for, are cheap ones.
void hand_out_costliest_first(const long *costs, int cells) {
    int rank[BLOCK_CELLS];
    for (int i = 0; i < cells; ++i) {
        int j = i;
        for (; j > 0 && costs[rank[j - 1]] < costs[i]; --j)
            rank[j] = rank[j - 1];
        rank[j] = i;
    }
    int k = 0;
    for (int i = 0; i < cells; ++i)
        for (int p = 0; p < INNER_POINTS; ++p)
            cell_points.order[k++] = static_cast<int16_t>(rank[i] * INNER_POINTS + p);
    cell_points.ordered = true;
}

// The first column and row come from the line tables, already drawn; the
// 81 inner points from counts, in queue_cell's order, drawn here.
void record_cell(int16_t x, int16_t y, const int16_t *counts) {
    const int16_t *column = GridColumns + (x / CELL_SIDE) * GRID_LINE;
    const int16_t *row = GridRows + (y / CELL_SIDE) * GRID_LINE;
    pool_begin_cell(x, y);
    for (int16_t a = 0; a < CELL_SIDE; ++a)
        for (int16_t b = 0; b < CELL_SIDE; ++b) {
            if (a == 0) {
                pool_put(column[y + b]);
            } else if (b == 0) {
                pool_put(row[x + a]);
            } else {
                const int16_t count = *counts++;
                draw_point(static_cast<int16_t>(x + a), static_cast<int16_t>(y + b),
                           static_cast<uint8_t>(colour_of(count)));
                pool_put(count);
            }
        }
}

}  // namespace

// A stopped computation leaves its records without an end marker.
ComputeResult compute_picture(void) {
    keep_going = 1;
    pool_reset();
    queue_row(0, 0, PICTURE_SIDE);
    queue_column(0, 0, PICTURE_SIDE);
    queue_bottom_edge(0, PICTURE_SIDE, PICTURE_SIDE);
    queue_right_edge(PICTURE_SIDE, 0, PICTURE_SIDE);
    run_scans();
    if (compute_quadtree() == COMPUTE_STOPPED)
        return COMPUTE_STOPPED;
    pool_finish();
    return COMPUTE_COMPLETED;
}

ComputeResult compute_quadtree(void) { return handle_block(0, 0, PICTURE_SIDE); }

// Runs reaching the corners cover every segment of the four sides; the node
// checks tie the sides to one count. The corner (x1, y1) itself is not seen.
BlockTest test_block(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int8_t f = static_cast<int8_t>((y2 - y1) / CELL_SIDE);
    if (column_run(x1, y2) < f || column_run(x2, y2) < f)
        return BLOCK_MIXED;
    if (row_run(x2, y2) < f || row_run(x2, y1) < f)
        return BLOCK_MIXED;
    if (node_value(x1, y2) != node_value(x2, y2) || node_value(x2, y2) != node_value(x2, y1))
        return BLOCK_MIXED;
    return BLOCK_UNIFORM;
}

// The colour is the bottom-right node's, a point the fill itself does not paint.
void fill_block(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int16_t v = node_value(x2, y2);
    paint_points(x1, y1, x2, y2, static_cast<uint8_t>(colour_of(v)));
    for (int16_t x = x1; x < x2; x = static_cast<int16_t>(x + CELL_SIDE))
        for (int16_t y = y1; y < y2; y = static_cast<int16_t>(y + CELL_SIDE))
            pool_record_block(x, y, v);
}

void split_block(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    queue_row(x1, static_cast<int16_t>(y1 + (y2 - y1) / 2), x2);
    queue_column(static_cast<int16_t>(x1 + (x2 - x1) / 2), y1, y2);
    run_scans();
}

// The block's left column and top row were scanned before and are scanned
// again from this block's corner, so that the line tables hold what the
// cells take; the right column and bottom row belong to the neighbours.
// The ten scans are one batch, and the inner points of all the cells that
// need computing another; cells are then recorded in their order.
void compute_block(int16_t a, int16_t b) {
    const int16_t b2 = static_cast<int16_t>(b + SMALLEST_BLOCK);
    const int16_t a2 = static_cast<int16_t>(a + SMALLEST_BLOCK);
    for (int16_t x = a; x < a2; x = static_cast<int16_t>(x + CELL_SIDE))
        queue_column(x, b, b2);
    for (int16_t y = b; y < b2; y = static_cast<int16_t>(y + CELL_SIDE))
        queue_row(a, y, a2);
    run_scans();
    bool computed[BLOCK_CELLS];
    long costs[BLOCK_CELLS];
    int k = 0, queued = 0;
    for (int16_t x = a; x < a2; x = static_cast<int16_t>(x + CELL_SIDE))
        for (int16_t y = b; y < b2; y = static_cast<int16_t>(y + CELL_SIDE), ++k) {
            computed[k] = test_block(x, y, static_cast<int16_t>(x + CELL_SIDE),
                                     static_cast<int16_t>(y + CELL_SIDE)) == BLOCK_MIXED;
            if (computed[k]) {
                queue_cell(x, y);
                costs[queued++] = cell_cost(x, y);
            }
        }
    hand_out_costliest_first(costs, queued);
    batch_iterate(cell_points, picture_header.depth);
    cell_points.ordered = false;
    const int16_t *counts = cell_points.counts;
    k = 0;
    for (int16_t x = a; x < a2; x = static_cast<int16_t>(x + CELL_SIDE))
        for (int16_t y = b; y < b2; y = static_cast<int16_t>(y + CELL_SIDE), ++k) {
            if (!computed[k]) {
                fill_cell(x, y);
                continue;
            }
            record_cell(x, y, counts);
            counts += INNER_POINTS;
        }
    cell_points.size = 0;
}

void fill_cell(int16_t x, int16_t y) {
    const int16_t v = node_value(static_cast<int16_t>(x + CELL_SIDE), static_cast<int16_t>(y + CELL_SIDE));
    paint_points(x, y, static_cast<int16_t>(x + CELL_SIDE), static_cast<int16_t>(y + CELL_SIDE),
                 static_cast<uint8_t>(colour_of(v)));
    pool_record_block(x, y, v);
}

void compute_cell(int16_t x, int16_t y) {
    queue_cell(x, y);
    batch_iterate(cell_points, picture_header.depth);
    record_cell(x, y, cell_points.counts);
    cell_points.size = 0;
}
