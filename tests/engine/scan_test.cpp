// The grid-line scanners: the segment and run rules at a line's start, runs
// joined onto what an earlier scan left, the frame points, and c stepped by
// one addition per point (visible only in deep regions).
#include <vector>

#include "engine/iterate.h"
#include "engine/scan.h"
#include "engine/tables.h"
#include "state/state.h"
#include "support/harness.h"

namespace {

using ScanTest = OrxTest;

enum { COLUMN_RUN = 0, ROW_RUN = 1 };

// Line 0 of a row (along x) or a column (along y). At depth 1 a point counts 1
// when |c| >= 2 and 2 otherwise; with a step of 1/16 the first `outside`
// points of the line have |c| >= 2 exactly and the following 60 do not.
void set_boundary_line(bool along_x, int outside) {
    picture_header.depth = 1;
    picture_header.step = 1.0L / 16;
    long double edge = 2.0L + (outside - 1) / 16.0L;
    picture_header.left = along_x ? -edge : 0.0L;
    picture_header.top = along_x ? 0.0L : edge;
}

void scan_line_0(bool along_x, int16_t t1, int16_t t2) {
    if (along_x)
        scan_row(t1, 0, t2);
    else
        scan_column(0, t1, t2);
}

int8_t &run_at(bool along_x, int t) {
    return along_x ? EdgeRuns[t / 10][0][ROW_RUN] : EdgeRuns[0][t / 10][COLUMN_RUN];
}
int16_t node_at(bool along_x, int t) { return along_x ? NodeValues[t / 10][0] : NodeValues[0][t / 10]; }
int16_t entry_at(bool along_x, int t) { return along_x ? GridRows[t] : GridColumns[t]; }

struct RunCase {
    const char *what;
    int outside;           // points 0 ... outside - 1 count 1, the rest 2
    std::vector<int> runs; // expected runs at nodes 10, 20, 30
};

TEST_F(ScanTest, RunsAtTheStartOfALineScannedFromZero) {
    const RunCase cases[] = {
        // The first segment is 0 ... 9 (point 10 is not in it); node 20
        // joins because the node values at 10 and 20 agree.
        {"count changes at point 10", 10, {1, 2, 3}},
        // Node 10 closes a uniform first segment, but its value differs from
        // node 20's, so node 20 starts a new run.
        {"count changes at point 11", 11, {1, 1, 2}},
        // A mixed segment has run 0 and the next uniform one never joins it.
        {"count changes at point 15", 15, {1, 0, 1}},
    };
    for (bool along_x : {true, false})
        for (const RunCase &c : cases) {
            set_boundary_line(along_x, c.outside);
            scan_line_0(along_x, 0, 30);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(run_at(along_x, 10 * (k + 1)), c.runs[k])
                    << c.what << (along_x ? " (row)" : " (column)") << " node " << 10 * (k + 1);
            for (int t = 0; t <= 30; ++t)
                ASSERT_EQ(entry_at(along_x, t), t < c.outside ? 1 : 2) << c.what << " point " << t;
            EXPECT_EQ(node_at(along_x, 0), 1);
            EXPECT_EQ(node_at(along_x, 10), c.outside > 10 ? 1 : 2);
        }
}

// A uniform line: step 0 makes every point c = 3, which counts 1.
void set_uniform_line(void) {
    picture_header.depth = 20;
    picture_header.step = 0.0L;
    picture_header.left = 3.0L;
    picture_header.top = 0.0L;
}

TEST_F(ScanTest, AScanFromANodeJoinsTheRunAnEarlierScanLeftThere) {
    for (bool along_x : {true, false})
        for (int8_t left_behind : {int8_t{5}, int8_t{0}}) {
            set_uniform_line();
            run_at(along_x, 200) = left_behind;
            (along_x ? NodeValues[20][0] : NodeValues[0][20]) = 99;  // replaced by the scan
            scan_line_0(along_x, 200, 250);
            EXPECT_EQ(run_at(along_x, 200), left_behind) << "the start node's run is not touched";
            EXPECT_EQ(node_at(along_x, 200), 1);
            EXPECT_EQ(run_at(along_x, 210), left_behind + 1);
            EXPECT_EQ(run_at(along_x, 250), left_behind + 5);
            EXPECT_EQ(entry_at(along_x, 250), 1);
        }
}

TEST_F(ScanTest, AWholeUniformLineReachesTheLargestRunAndSparesTheFrame) {
    set_uniform_line();
    scan_row(0, 0, 400);
    for (int t = 10; t <= 400; t += 10)
        ASSERT_EQ(EdgeRuns[t / 10][0][ROW_RUN], t / 10) << t;
    EXPECT_EQ(headless_pixel_writes(), 2 * 400);  // progress and colour, point 400 not drawn
    EXPECT_EQ(headless_pixel(401, 78), 0);
    EXPECT_EQ(headless_pixel(400, 78), colour_of(1));

    long writes = headless_pixel_writes();
    scan_bottom_edge(0, 400, 400);
    scan_right_edge(400, 0, 400);
    EXPECT_EQ(headless_pixel_writes(), writes);  // both edges lie on the frame
    EXPECT_EQ(EdgeRuns[40][40][ROW_RUN], 40);
    EXPECT_EQ(EdgeRuns[40][40][COLUMN_RUN], 40);
    for (int k = 0; k <= 400; ++k) {
        ASSERT_EQ(BottomEdge[k], 1);
        ASSERT_EQ(RightEdge[k], 1);
    }
}

// A square near the set's boundary, 8e-14 wide, at depth 4000: there the
// last bits of c decide some counts.
void set_deep_region(void) {
    picture_header.step = 2.0e-16L;
    picture_header.left = -0.7436438870371587L - 200 * picture_header.step;
    picture_header.top = 0.1318259042053119L + 200 * picture_header.step;
    picture_header.depth = 4000;
}

TEST_F(ScanTest, DeepLinesStepCFromTheScansStart) {
    set_deep_region();
    const PictureHeader &h = picture_header;
    int differ_from_per_point = 0;
    for (bool along_x : {true, false}) {
        const int16_t t1 = 150, t2 = 250, fixed = 120;
        if (along_x)
            scan_row(t1, fixed, t2);
        else
            scan_column(fixed, t1, t2);
        const int16_t *line = (along_x ? GridRows : GridColumns) + (fixed / 10) * GRID_LINE;
        long double re = (along_x ? t1 : fixed) * h.step + h.left;
        long double im = h.top - (along_x ? fixed : t1) * h.step;
        for (int t = t1; t <= t2; ++t) {
            ASSERT_EQ(line[t], escape_count(re, im, h.depth)) << (along_x ? "row" : "column") << " point " << t;
            long double point_re = (along_x ? t : fixed) * h.step + h.left;
            long double point_im = h.top - (along_x ? fixed : t) * h.step;
            differ_from_per_point += line[t] != escape_count(point_re, point_im, h.depth);
            if (along_x)
                re = re + h.step;
            else
                im = im - h.step;
        }
    }
    // Otherwise this region could not tell stepping from per-point c.
    EXPECT_GT(differ_from_per_point, 0);
}

}  // namespace
