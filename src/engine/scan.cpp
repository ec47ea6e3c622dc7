// The grid-line scanners. Each point of the line is iterated in place with
// c advanced by one addition from the scan's start, drawn, stored in its line
// table, and every ten points the closing node gets its value and the length
// of the uniform run of segments that ends there.
#include "engine/scan.h"

#include "engine/iterate.h"
#include "engine/kernel.h"
#include "engine/tables.h"
#include "state/geometry.h"
#include "state/points.h"
#include "state/state.h"

namespace {

enum { COLUMN_RUN = 0, ROW_RUN = 1 };

// One scan: the line, the stretch t1 ... t2 of its varying coordinate, and
// the table that receives the count of point t at entries[t - t1].
struct LineScan {
    bool along_x;     // a row (t is x) or a column (t is y)
    int16_t fixed;    // y of a row, x of a column
    int16_t t1, t2;
    int16_t *entries;
};

int16_t node_x(const LineScan &scan, int16_t t) { return scan.along_x ? t : scan.fixed; }
int16_t node_y(const LineScan &scan, int16_t t) { return scan.along_x ? scan.fixed : t; }

int16_t &node_value(const LineScan &scan, int16_t t) {
    return NodeValues[node_x(scan, t) / CELL_SIDE][node_y(scan, t) / CELL_SIDE];
}

int8_t &node_run(const LineScan &scan, int16_t t) {
    return EdgeRuns[node_x(scan, t) / CELL_SIDE][node_y(scan, t) / CELL_SIDE]
                   [scan.along_x ? ROW_RUN : COLUMN_RUN];
}

// The run at node t from the segment it closes (the first ten counts held).
// A join needs a run of at least 1 and an equal node value ten points back,
// whatever scan left them there; node 10 never joins.
int8_t run_at_node(const LineScan &scan, int16_t t, const int16_t *segment) {
    for (int i = 1; i < CELL_SIDE; ++i)
        if (segment[i] != segment[0])
            return 0;
    int16_t before = static_cast<int16_t>(t - CELL_SIDE);
    if (t > CELL_SIDE && node_run(scan, before) >= 1 &&
        node_value(scan, before) == node_value(scan, t))
        return static_cast<int8_t>(node_run(scan, before) + 1);
    return 1;
}

// The point scanned first is a node: it opens the first segment only on a
// line scanned from 0; otherwise it closes a segment outside this scan and
// its run is left as it stands.
void scan_line(const LineScan &scan) {
    const long double step = picture_header.step;
    const int16_t depth = picture_header.depth;
    long double c_re, c_im;
    if (scan.along_x) {
        c_re = point_re(scan.t1);
        c_im = point_im(scan.fixed);
    } else {
        c_re = point_re(scan.fixed);
        c_im = point_im(scan.t1);
    }
    int16_t segment[CELL_SIDE + 1];
    int held = 0;
    for (int16_t t = scan.t1; t <= scan.t2; ++t) {
        const int16_t x = node_x(scan, t), y = node_y(scan, t);
        // Row and column 400 lie on the picture frame: computed, never drawn.
        const bool on_frame = x == PICTURE_SIDE || y == PICTURE_SIDE;
        if (!on_frame)
            draw_point(x, y, colour_text);
        const int16_t count = static_cast<int16_t>(orbit_count(c_re, c_im, depth));
        scan.entries[t - scan.t1] = count;
        if (!on_frame)
            draw_point(x, y, static_cast<uint8_t>(colour_of(count)));
        if (scan.along_x)
            c_re = c_re + step;
        else
            c_im = c_im - step;

        if (t == scan.t1) {
            node_value(scan, t) = count;
            if (t == 0)
                segment[held++] = count;
            continue;
        }
        segment[held++] = count;
        if (t % CELL_SIDE == 0) {
            node_value(scan, t) = count;
            node_run(scan, t) = run_at_node(scan, t, segment);
            held = 0;
        }
    }
}

int16_t *grid_line(int16_t *table, int16_t line_coordinate, int16_t first) {
    return table + (line_coordinate / CELL_SIDE) * GRID_LINE + first;
}

}  // namespace

void scan_row(int16_t x1, int16_t y, int16_t x2) {
    scan_line({true, y, x1, x2, grid_line(GridRows, y, x1)});
}

void scan_column(int16_t x, int16_t y1, int16_t y2) {
    scan_line({false, x, y1, y2, grid_line(GridColumns, x, y1)});
}

void scan_bottom_edge(int16_t x1, int16_t y, int16_t x2) {
    scan_line({true, y, x1, x2, BottomEdge});
}

void scan_right_edge(int16_t x, int16_t y1, int16_t y2) {
    scan_line({false, x, y1, y2, RightEdge});
}
