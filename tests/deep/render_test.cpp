// What deep_render tells its caller while it works: the rows as they
// finish and again when a later pass changes them, one progress over the
// whole computation, and a cancel test that stops it at any stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "deep/deep.h"
#include "engine/workers.h"

namespace {

// A chaotic square whose first pass leaves points in doubt, so that every
// stage runs.
const DeepSquare seahorse{"-0.770655817618526725499715403916445310983363015",
                          "0.100110069237678159225228471246316175324864162", "1e-20", 17000, 0};

struct Seen {
    std::vector<std::pair<int, int>> rows;  // as reported, in order
    std::vector<DeepProgress> progress;
    DeepStage cancel_at = DEEP_STAGE_REFERENCE;
    bool cancel = false;
};

void on_rows(void *context, int first, int end) { static_cast<Seen *>(context)->rows.emplace_back(first, end); }
void on_progress(void *context, const DeepProgress &p) { static_cast<Seen *>(context)->progress.push_back(p); }
bool on_cancel(void *context) {
    Seen &seen = *static_cast<Seen *>(context);
    return seen.cancel && !seen.progress.empty() && seen.progress.back().stage == seen.cancel_at;
}

DeepOptions watching(Seen &seen, bool repair = true) {
    DeepOptions options;
    options.context = &seen;
    options.rows_done = on_rows;
    options.progress = on_progress;
    options.cancel = on_cancel;
    options.repair = repair;
    return options;
}

class DeepRenderWatch : public testing::Test {
protected:
    void SetUp() override { set_worker_threads(4); }
};

TEST_F(DeepRenderWatch, RowsComeInOrderAndAgainWhereALaterPassChangedThem) {
    const int size = 31;
    Seen first_only, all;
    DeepPicture unrepaired, repaired;
    std::string error;
    ASSERT_TRUE(deep_render(seahorse, size, watching(first_only, false), unrepaired, error)) << error;
    ASSERT_TRUE(deep_render(seahorse, size, watching(all), repaired, error)) << error;
    ASSERT_GT(repaired.pair_points, 0) << "the square must leave points to the later passes";
    // The first pass: every row once, top to bottom, in runs that follow on.
    int next = 0;
    size_t k = 0;
    for (; k < all.rows.size() && next < size; ++k) {
        EXPECT_EQ(all.rows[k].first, next);
        next = all.rows[k].second;
    }
    EXPECT_EQ(next, size);
    std::vector<std::pair<int, int>> first_rows(all.rows.begin(), all.rows.begin() + static_cast<long>(k));
    EXPECT_EQ(first_rows, first_only.rows);
    // Every row the later passes changed is reported after the first pass.
    std::set<int> again;
    for (; k < all.rows.size(); ++k)
        for (int j = all.rows[k].first; j < all.rows[k].second; ++j)
            again.insert(j);
    int changed = 0;
    for (size_t at = 0; at < repaired.counts.size(); ++at)
        if (repaired.counts[at] != unrepaired.counts[at] || repaired.doubtful[at] != unrepaired.doubtful[at]) {
            ++changed;
            EXPECT_EQ(again.count(static_cast<int>(at / size)), 1U) << "point " << at;
        }
    EXPECT_GT(changed, 0);
}

TEST_F(DeepRenderWatch, OneProgressOverEveryStageReachesTheEndOnce) {
    Seen seen;
    DeepPicture picture;
    std::string error;
    ASSERT_TRUE(deep_render(seahorse, 31, watching(seen), picture, error)) << error;
    ASSERT_GT(picture.pair_points, 0);
    ASSERT_GE(seen.progress.size(), 3U);
    std::set<int> stages;
    for (size_t k = 0; k < seen.progress.size(); ++k) {
        const DeepProgress &p = seen.progress[k];
        stages.insert(p.stage);
        if (k > 0) {
            EXPECT_GE(p.fraction, seen.progress[k - 1].fraction) << k;
        }
        if (k + 1 < seen.progress.size()) {
            EXPECT_LT(p.fraction, 1.0) << "stage " << p.stage << ", report " << k;
            EXPECT_GE(p.seconds_left, 0.0) << k;
        }
    }
    EXPECT_EQ(seen.progress.back().fraction, 1.0);
    EXPECT_EQ(seen.progress.back().seconds_left, 0.0);
    EXPECT_TRUE(stages.count(DEEP_STAGE_POINTS) && stages.count(DEEP_STAGE_NARROW));
}

TEST_F(DeepRenderWatch, ACancelStopsEachStage) {
    for (DeepStage stage : {DEEP_STAGE_REFERENCE, DEEP_STAGE_POINTS, DEEP_STAGE_NARROW}) {
        Seen seen;
        seen.cancel = true;
        seen.cancel_at = stage;
        DeepPicture picture;
        std::string error;
        EXPECT_FALSE(deep_render(seahorse, 31, watching(seen), picture, error)) << stage;
        EXPECT_EQ(error, "cancelled") << stage;
        EXPECT_TRUE(picture.cancelled) << stage;
        ASSERT_FALSE(seen.progress.empty());
        EXPECT_LT(seen.progress.back().fraction, 1.0) << stage;
        // Nothing ran on past the stage it was stopped in.
        for (const DeepProgress &p : seen.progress)
            EXPECT_LE(p.stage, stage);
    }
}

}  // namespace

namespace {

// Grid points that land exactly on c = i (preperiodic: its orbit never
// escapes) from centres and spacings with no short binary form: the point
// is i exactly, so it never escapes, where the sum of the rounded centre
// and a rounded offset is a neighbour a rounding away that does (165 and
// 245 steps).
TEST(DeepGrid, APointOnAShortBinaryNumberIsThatNumber) {
    struct Case {
        DeepSquare square;
        int size, i, j;
        int32_t count;
    } cases[] = {
        {{"1e-30", "0.9999999999999999999999999999998", "1e-29", 5000, 0}, 26, 10, 12, 5001},
        {{"-6e-61", "1.0000000000000000000000000000000000000000000000000000000000002", "1e-59", 20000, 0},
         26, 14, 13, 20001},
    };
    set_worker_threads(4);
    for (const Case &c : cases) {
        DeepPicture picture;
        std::string error;
        ASSERT_TRUE(deep_render(c.square, c.size, DeepOptions{}, picture, error)) << error;
        size_t at = static_cast<size_t>(c.j) * static_cast<size_t>(c.size) + static_cast<size_t>(c.i);
        EXPECT_EQ(picture.counts[at], c.count) << c.square.re;
        EXPECT_FALSE(picture.doubtful[at]) << c.square.re;
    }
}

}  // namespace

namespace {

struct Bands {
    std::vector<int32_t> counts;
    std::vector<uint8_t> doubtful;
    std::vector<int> firsts;
    int most_rows = 0;
};

void on_band(void *context, const DeepPicture &band) {
    Bands &bands = *static_cast<Bands *>(context);
    EXPECT_EQ(band.first_row, static_cast<int>(bands.counts.size()) / band.size);
    bands.firsts.push_back(band.first_row);
    bands.most_rows = std::max(bands.most_rows, band.rows);
    bands.counts.insert(bands.counts.end(), band.counts.begin(), band.counts.end());
    bands.doubtful.insert(bands.doubtful.end(), band.doubtful.begin(), band.doubtful.end());
}

// A grid of samples computed in bands, each band's every pass done before
// the next, holds one band at a time and comes out as the whole grid does,
// down to every count and doubt.
TEST(DeepBands, AGridInBandsIsTheWholeGrid) {
    set_worker_threads(4);
    DeepOptions whole_options;
    whole_options.samples = 3;
    DeepPicture whole;
    std::string error;
    ASSERT_TRUE(deep_render(seahorse, 21, whole_options, whole, error)) << error;
    ASSERT_GT(whole.pair_points, 0);
    Bands bands;
    DeepOptions options = whole_options;
    options.band_rows = 9;  // three pixel rows of three samples
    options.context = &bands;
    options.band_done = on_band;
    DeepPicture last;
    ASSERT_TRUE(deep_render(seahorse, 21, options, last, error)) << error;
    EXPECT_EQ(bands.firsts.size(), 7U);  // 63 rows of samples in bands of 9
    EXPECT_EQ(bands.most_rows, 9);
    EXPECT_EQ(last.counts.size(), 9U * 63U);
    EXPECT_EQ(bands.counts, whole.counts);
    EXPECT_EQ(bands.doubtful, whole.doubtful);
    EXPECT_EQ(last.doubtful_points, whole.doubtful_points);
}

}  // namespace
