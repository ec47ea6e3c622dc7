// The same bytes on any number of threads: files and screens of pictures
// computed on 2, 3 and 8 threads against the calling thread alone, a stop
// honoured at the same place, and the Print Screen request delivered while
// the calling thread waits for the workers.
#include <sched.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/compute.h"
#include "engine/iterate.h"
#include "engine/region.h"
#include "engine/workers.h"
#include "state/state.h"
#include "store/picture_file.h"
#include "store/pool.h"
#include "support/address_space.h"
#include "support/harness.h"

namespace {

class ThreadsTest : public OrxTest {
  protected:
    void TearDown() override {
        set_worker_threads(default_worker_threads());
        OrxTest::TearDown();
    }
};

struct Picture {
    const char *name;
    void (*set)(void);
};

void overview(void) { set_overview_header(); }

// Many computed cells, some inside the set.
void boundary_square(void) {
    set_overview_header();
    derive_child_header(100, 100, 100);
    picture_header.depth = 600;
}

// At the end stop (resolution level 19), around c = i on the boundary,
// where the counts stay ragged down to the last bits of c.
void end_stop_square(void) {
    PictureHeader &h = picture_header;
    h.step = 2.5e-19L;
    h.span = 400 * h.step;
    h.left = -200 * h.step;
    h.top = 1.0L + 200 * h.step;
    h.depth = 300;
}

const Picture pictures[] = {
    {"overview", overview},
    {"boundary square", boundary_square},
    {"end-stop square", end_stop_square},
};

struct Result {
    std::vector<uint8_t> file;
    std::vector<uint8_t> screen;
};

Result computed_on(int threads, const Picture &picture) {
    reset_shared_state();
    headless_reset();
    picture.set();
    set_worker_threads(threads);
    EXPECT_EQ(compute_picture(), COMPUTE_COMPLETED);
    save_picture("picture.orx");
    return {read_file_bytes("picture.orx"), screen_rect(0, 77, 401, 478)};
}

TEST_F(ThreadsTest, EveryThreadCountGivesTheSingleThreadedFileAndScreen) {
    for (const Picture &picture : pictures) {
        Result alone = computed_on(1, picture);
        ASSERT_GT(alone.file.size(), 14472u) << picture.name << ": some cells computed";
        for (int threads : {2, 3, 8}) {
            Result shared = computed_on(threads, picture);
            EXPECT_TRUE(shared.file == alone.file) << picture.name << " on " << threads << " threads";
            EXPECT_TRUE(shared.screen == alone.screen) << picture.name << " on " << threads << " threads";
        }
    }
}

void stop_computation(void) { keep_going = 0; }

// A stop asked for at the same pixel write leaves the same records and
// screen whatever the thread count.
TEST_F(ThreadsTest, AStopLeavesTheSameRecordsOnAnyThreadCount) {
    std::vector<int16_t> words[2];
    std::vector<uint8_t> screens[2];
    const int counts[2] = {1, 8};
    for (int k = 0; k < 2; ++k) {
        reset_shared_state();
        headless_reset();
        boundary_square();
        set_worker_threads(counts[k]);
        set_print_screen_handler(stop_computation);
        headless_print_screen_after(250000);
        ASSERT_EQ(compute_picture(), COMPUTE_STOPPED);
        const PoolPosition end = pool_write_position;
        ASSERT_GT(end.position, 1000);
        for (int32_t p = 1; p <= end.position; ++p)
            words[k].push_back(pool_seek_read(0, p));
        screens[k] = screen_rect(0, 77, 401, 478);
    }
    EXPECT_TRUE(words[0] == words[1]);
    EXPECT_TRUE(screens[0] == screens[1]);
}

int requests_seen;
void count_request(void) { ++requests_seen; }

// The calling thread waits for the workers inside platform_keep_alive,
// where the request is delivered; the picture goes on unchanged.
TEST_F(ThreadsTest, ARequestIsDeliveredWhileTheWorkersIterate) {
    Result alone = computed_on(1, pictures[1]);
    reset_shared_state();
    headless_reset();
    boundary_square();
    set_worker_threads(4);
    requests_seen = 0;
    set_print_screen_handler(count_request);
    headless_print_screen_at_keep_alive(1);
    ASSERT_EQ(compute_picture(), COMPUTE_COMPLETED);
    EXPECT_EQ(requests_seen, 1);
    EXPECT_GT(headless_keep_alive_calls(), 1);
    save_picture("picture.orx");
    EXPECT_TRUE(read_file_bytes("picture.orx") == alone.file);
}

// One cell inside the set at the deepest limit is one batch of 81 x 32,001
// iterations; even on one thread the platform is looked at all along it.
TEST_F(ThreadsTest, ADeepBatchOnOneThreadKeepsThePlatformAlive) {
    picture_header.step = 1e-4L;
    picture_header.left = -0.2L;
    picture_header.top = 0.1L;
    picture_header.depth = 32000;
    set_worker_threads(1);
    pool_reset();
    compute_cell(100, 100);
    EXPECT_EQ(pool_seek_read(0, 2), RECORD_COMPUTED);
    EXPECT_EQ(headless_pixel(112, 190), 0);  // point (111, 112): inside the set
    EXPECT_GE(headless_keep_alive_calls(), 20);
}

// A value that is not 1 ... 256 is said to be ignored; a good one is taken
// without a word.
TEST_F(ThreadsTest, TheThreadCountComesFromOrxThreads) {
    struct Case {
        const char *value;
        int threads;  // 0: every usable CPU, and a word on standard error
    };
    const Case cases[] = {{"1", 1}, {"3", 3}, {"256", 256}, {"0", 0}, {"257", 0}, {"2x", 0}, {"", 0}, {" 2", 0}, {"2 ", 0}};
    const char *saved = std::getenv("ORX_THREADS");
    std::string kept = saved != nullptr ? saved : "";
    unsetenv("ORX_THREADS");
    const int cpus = default_worker_threads();
    EXPECT_EQ(cpus, usable_cpus());
    for (const Case &c : cases) {
        setenv("ORX_THREADS", c.value, 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(default_worker_threads(), c.threads != 0 ? c.threads : cpus) << '"' << c.value << '"';
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.threads != 0)
            EXPECT_EQ(said, "") << '"' << c.value << '"';
        else
            EXPECT_NE(said.find("ORX_THREADS=\"" + std::string(c.value) + "\" ignored"), std::string::npos) << said;
    }
    if (saved != nullptr)
        setenv("ORX_THREADS", kept.c_str(), 1);
    else
        unsetenv("ORX_THREADS");
}

// The default is the CPUs the process may run on, not the machine's.
TEST_F(ThreadsTest, TheDefaultCountIsTheCpusOfTheAffinityMask) {
    cpu_set_t all, two;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const int threads = usable_cpus();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(threads, CPU_COUNT(&two));
    EXPECT_EQ(usable_cpus(), CPU_COUNT(&all));
}

void start_a_batch(void) {
    PointBatch batch{};
    batch_add(batch, 0, 0);
    batch_iterate(batch, 10);
}

// A Print Screen handler that starts a batch while one is iterated would
// hand out arrays in use: the program ends at once, and says why.
TEST_F(ThreadsTest, ABatchStartedFromInsideABatchEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            boundary_square();
            set_worker_threads(3);
            set_print_screen_handler(start_a_batch);
            headless_print_screen_at_keep_alive(1);
            compute_picture();
        },
        "started while another was being iterated");
}

// In a child process: a batch on 64 threads asked for, with only room
// bytes of address space left; exits 0 when the counts are right and at
// most most_threads took part.
[[noreturn]] void batch_with_room(long room, int most_threads) {
    const long limit = address_space_in_use() + room;
    const struct rlimit address_space = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(RLIMIT_AS, &address_space);
    set_worker_threads(64);
    PointBatch batch{};
    for (int k = 0; k < BATCH_CAPACITY; ++k)
        batch_add(batch, -0.75L + k * 1e-5L, 0.1L);
    batch_iterate(batch, 2000);
    for (int k = 0; k < BATCH_CAPACITY; ++k)
        if (batch.counts[k] != escape_count(batch.re[k], batch.im[k], 2000))
            std::exit(2);
    std::exit(worker_threads() <= most_threads ? 0 : 3);
}

// Under a limit on address space only some threads, or none, can be made
// (each needs its stack of 8 MB): the counts are the same, on fewer threads.
TEST_F(ThreadsTest, ThreadsTheSystemRefusesAreDoneWithout) {
#ifdef ORX_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory leaves no room for a limit on address space";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(batch_with_room(1L << 20, 1), testing::ExitedWithCode(0), "the system made only 1 of 64");
    EXPECT_EXIT(batch_with_room(36L << 20, 5), testing::ExitedWithCode(0), "the system made only");
}

}  // namespace
