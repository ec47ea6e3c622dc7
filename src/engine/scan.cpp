// The grid-line scanners. Each point of the line gets its c by one addition
// from the scan's start; the points of one or several scans are iterated as
// one batch, and then each scan in turn draws its points, stores them in its
// line table, and every ten points gives the closing node its value and the
// length of the uniform run of segments that ends there.
#include "engine/scan.h"

#include "engine/iterate.h"
#include "engine/tables.h"
#include "engine/workers.h"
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

// The scans of the batch being made, in the order they are applied.
enum { SCANS_MAX = 10 };
LineScan queued[SCANS_MAX];
int queued_scans;
PointBatch line_points;

// c of every point stepped from the scan's start by one addition, as one
// scan alone would step it; the progress pixels show what is being iterated.
void queue_line(const LineScan &scan) {
    const long double step = picture_header.step;
    long double c_re = point_re(node_x(scan, scan.t1));
    long double c_im = point_im(node_y(scan, scan.t1));
    for (int16_t t = scan.t1; t <= scan.t2; ++t) {
        const int16_t x = node_x(scan, t), y = node_y(scan, t);
        // Row and column 400 lie on the picture frame: computed, never drawn.
        if (x != PICTURE_SIDE && y != PICTURE_SIDE)
            draw_point(x, y, colour_text);
        batch_add(line_points, c_re, c_im);
        if (scan.along_x)
            c_re = c_re + step;
        else
            c_im = c_im - step;
    }
    queued[queued_scans++] = scan;
}

// The point scanned first is a node: it opens the first segment only on a
// line scanned from 0; otherwise it closes a segment outside this scan and
// its run is left as it stands.
void apply_line(const LineScan &scan, const int16_t *counts) {
    int16_t segment[CELL_SIDE + 1];
    int held = 0;
    for (int16_t t = scan.t1; t <= scan.t2; ++t) {
        const int16_t x = node_x(scan, t), y = node_y(scan, t);
        const int16_t count = counts[t - scan.t1];
        scan.entries[t - scan.t1] = count;
        if (x != PICTURE_SIDE && y != PICTURE_SIDE)
            draw_point(x, y, static_cast<uint8_t>(colour_of(count)));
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

void queue_row(int16_t x1, int16_t y, int16_t x2) {
    queue_line({true, y, x1, x2, grid_line(GridRows, y, x1)});
}

void queue_column(int16_t x, int16_t y1, int16_t y2) {
    queue_line({false, x, y1, y2, grid_line(GridColumns, x, y1)});
}

void queue_bottom_edge(int16_t x1, int16_t y, int16_t x2) {
    queue_line({true, y, x1, x2, BottomEdge});
}

void queue_right_edge(int16_t x, int16_t y1, int16_t y2) {
    queue_line({false, x, y1, y2, RightEdge});
}

// Each scan is applied after the whole batch is iterated, in the order it
// was queued, so its runs join onto what the scans before it left.
void run_scans(void) {
    batch_iterate(line_points, picture_header.depth);
    const int16_t *counts = line_points.counts;
    for (int k = 0; k < queued_scans; ++k) {
        apply_line(queued[k], counts);
        counts += queued[k].t2 - queued[k].t1 + 1;
    }
    queued_scans = 0;
    line_points.size = 0;
}

void scan_row(int16_t x1, int16_t y, int16_t x2) {
    queue_row(x1, y, x2);
    run_scans();
}

void scan_column(int16_t x, int16_t y1, int16_t y2) {
    queue_column(x, y1, y2);
    run_scans();
}

void scan_bottom_edge(int16_t x1, int16_t y, int16_t x2) {
    queue_bottom_edge(x1, y, x2);
    run_scans();
}

void scan_right_edge(int16_t x, int16_t y1, int16_t y2) {
    queue_right_edge(x, y1, y2);
    run_scans();
}
