// The worker threads. A batch is handed out in small chunks through one
// shared claim word, so that a chunk of points inside the set (depth + 1
// iterations each) and a chunk of points that escape at once cost the
// others nothing: whoever is free takes the next chunk. The calling thread
// takes chunks too and, between them and while it waits for the last ones,
// keeps the platform alive. Each thread iterates its points two at a time in
// one instruction stream (engine/orbits.h), taking the next point whenever
// one of its two ends, across its claims, so that even one point per claim
// keeps two orbits going.
//
// The claim word carries the batch's generation, so a thread that wakes late
// for a batch long finished can never take a chunk of the next one; a
// thread reads the batch only after a successful claim, and the caller does
// not touch the batch again until every claimed point is reported done. The
// workers touch nothing else (the contract is in workers.h).
#include "engine/workers.h"

#include <sched.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "engine/orbits.h"
#include "store/extended_text.h"
#include "platform/platform.h"

namespace {

// Points per claim: about this many iterations at most, so that the tail of
// a batch, where threads wait for each other, stays short, and cheap points
// are not claimed one by one.
constexpr int CHUNK_ITERATIONS = 4000;
constexpr int CHUNK_MAX = 64;
// A batch that cannot cost more iterations than this runs on the calling
// thread alone: waking the others would cost more than it saves.
constexpr long INLINE_WORK = 40000;
// Iterations the calling thread makes between two looks at the platform:
// well under a millisecond.
constexpr long ITERATIONS_PER_KEEP_ALIVE = 60000;
// How long an idle worker polls for the next batch before it sleeps:
// batches follow each other within microseconds while a picture is made.
// Past the first polls it yields, so that a busy machine (or the calling
// thread applying the last batch) gets the core.
constexpr int EAGER_POLLS = 256;
constexpr int YIELDING_POLLS = 64;

struct alignas(64) Worker {
    std::atomic<uint32_t> go{0};  // the generation it is asked to work on
};
Worker workers[WORKER_MAX];  // helper k is workers[k]; the caller is not among them
// Written by the calling thread only (make_helpers, set_worker_threads).
int helpers_made;
int threads_taking_part;     // 0: not chosen yet
bool making_failed;          // the system refused a thread: no more are tried

// What the workers read, written by the calling thread before it hands the
// batch out.
struct Batch {
    const long double *re;
    const long double *im;
    const int16_t *order;  // claim k takes point order[k]; nullptr: point k
    int16_t *counts;
    int32_t limit;
    long (*run)(const void *context, int part);  // not nullptr: a run_parts call
    const void *context;
};
Batch batch;
uint32_t generation;  // the calling thread's count of batches handed out
bool batch_running;   // the calling thread is inside a call (the re-entry guard)

// [generation: 32][points per claim: 8][points: 12][next claim: 12]
alignas(64) std::atomic<uint64_t> claims;
alignas(64) std::atomic<int> points_done;
static_assert(int{BATCH_CAPACITY} <= int{RUN_PARTS_MAX} && RUN_PARTS_MAX < 4096 && CHUNK_MAX < 256, "the claim word's fields");

uint64_t claim_word(uint32_t gen, int chunk, int n, int next) {
    return (uint64_t{gen} << 32) | (uint64_t(chunk) << 24) | (uint64_t(n) << 12) | uint64_t(next);
}
uint32_t generation_of(uint64_t word) { return static_cast<uint32_t>(word >> 32); }
int chunk_of(uint64_t word) { return static_cast<int>((word >> 24) & 0xFF); }
int points_of(uint64_t word) { return static_cast<int>((word >> 12) & 0xFFF); }
int next_of(uint64_t word) { return static_cast<int>(word & 0xFFF); }
uint64_t all_claimed(uint64_t word) {
    return claim_word(generation_of(word), chunk_of(word), points_of(word), points_of(word));
}

// The next chunk of batch gen as [first, last); false when none is left.
bool claim(uint32_t gen, int &first, int &last) {
    // Acquire, pairing with the release store of claims in hand_out: a word
    // of generation gen comes with the batch written before it.
    uint64_t word = claims.load(std::memory_order_acquire);
    for (;;) {
        if (generation_of(word) != gen || next_of(word) >= points_of(word))
            return false;
        const int n = points_of(word), next = next_of(word);
        const int end = next + chunk_of(word) < n ? next + chunk_of(word) : n;
        // Acquire on success and on failure, for the same reason; the
        // release orders nothing that another claim reads, but keeps every
        // update of the word one read-modify-write chain.
        if (claims.compare_exchange_weak(word, claim_word(gen, chunk_of(word), n, end), std::memory_order_acq_rel,
                                         std::memory_order_acquire)) {
            first = next;
            last = end;
            return true;
        }
    }
}

// One thread's share of a batch: the points (or parts) it claims, and the
// finished ones reported at each claim and at the end, so that the shared
// counter is touched once a claim, not once a point.
// Generation 0 is never handed out: such a share is the points
// [first, last) of a batch the calling thread runs alone, with no claims,
// taken chunk points at a time, as they would be claimed, so that the
// platform is kept alive as often.
class Share {
  public:
    Share(uint32_t gen, int first, int last, bool on_caller, int chunk = CHUNK_MAX)
        : gen_(gen), next_(first), last_(last), on_caller_(on_caller), chunk_(chunk) {}
    // The next part's index; -1 when none is left.
    int next() {
        if (next_ == last_ && !claim_more())
            return -1;
        return index(next_++);
    }
    // Up to capacity of the next points' indices into queue; how many.
    int take(int32_t *queue, int capacity) {
        if (next_ == last_ && !claim_more())
            return 0;
        int n = 0;
        if (capacity > chunk_)
            capacity = chunk_;
        while (n < capacity && next_ < last_)
            queue[n++] = index(next_++);
        return n;
    }
    void finished(int units, long iterations) {
        finished_ += units;
        if (!on_caller_)
            return;
        iterations_ += iterations;
        if (iterations_ >= ITERATIONS_PER_KEEP_ALIVE) {
            iterations_ = 0;
            platform_keep_alive();
        }
    }
    void report() {
        if (gen_ != 0 && finished_ > reported_)
            // Release, pairing with the caller's acquire loads of
            // points_done: the counts written before are seen with it.
            points_done.fetch_add(finished_ - reported_, std::memory_order_release);
        reported_ = finished_;
    }
    // Claimed by this share and not yet reported.
    int held() const { return claimed_ - reported_; }
    // Whether a point (or part) is left; claims one chunk if need be.
    bool any_left() { return next_ != last_ || claim_more(); }

  private:
    bool claim_more() {
        report();
        if (gen_ == 0 || !claim(gen_, next_, last_))
            return false;
        claimed_ += last_ - next_;
        return true;
    }
    static int index(int k) { return batch.order != nullptr ? batch.order[k] : k; }

    uint32_t gen_;
    int next_, last_;
    bool on_caller_;
    int chunk_;
    int claimed_ = 0, finished_ = 0, reported_ = 0;
    long iterations_ = 0;
};

// The batch is read only once a claim of it has succeeded: a worker that
// wakes for a batch long finished reads nothing the caller may be writing.
void take_share(Share &share) {
    if (!share.any_left()) {
        share.report();
        return;
    }
    if (batch.run != nullptr) {
        for (int part; (part = share.next()) >= 0;)
            share.finished(1, batch.run(batch.context, part));
    } else {
        iterate_orbits(share, batch.re, im_offset_of(batch.re, batch.im), batch.counts, batch.limit);
    }
    share.report();
}

// A short pause between polls, then a yield.
void pause_or_yield(int poll) {
    if (poll < EAGER_POLLS)
        __builtin_ia32_pause();
    else
        std::this_thread::yield();
}

// The loads and the wait are acquire, pairing with the release store of go
// (and its notify_one) in hand_out; the claim's own acquire is what makes
// the batch visible, this one only wakes the worker.
uint32_t wait_for_batch(Worker &self, uint32_t seen) {
    for (int poll = 0; poll < EAGER_POLLS + YIELDING_POLLS; ++poll) {
        uint32_t gen = self.go.load(std::memory_order_acquire);
        if (gen != seen)
            return gen;
        pause_or_yield(poll);
    }
    self.go.wait(seen, std::memory_order_acquire);
    return self.go.load(std::memory_order_acquire);
}

[[noreturn]] void worker_loop(Worker *self) {
    uint32_t seen = 0;
    for (;;) {
        seen = wait_for_batch(*self, seen);
        Share share(seen, 0, 0, false);
        take_share(share);
    }
}

// Detached: a program that ends in the middle of a picture (the window
// closed, a fatal error) ends at once, whatever the workers are doing.
// When the system refuses a thread (no memory for its stack, a limit on
// threads), the ones made so far are all that take part.
void make_helpers(int helpers) {
    for (; helpers_made < helpers && !making_failed; ++helpers_made) {
        try {
            std::thread(worker_loop, &workers[helpers_made]).detach();
        } catch (const std::exception &) {
            making_failed = true;
            threads_taking_part = helpers_made + 1;
            std::fprintf(stderr, "orx: the system made only %d of %d threads; going on with %d\n", helpers_made + 1,
                         helpers + 1, helpers_made + 1);
            return;
        }
    }
}

// If the platform ends the program from inside a wait (a headless run's
// exit is an exception), no chunk is handed out any more and the ones
// already taken by the others are waited for, so that the next batch finds
// the arrays free; the calling thread's own unfinished ones are dropped.
class FinishOnUnwind {
  public:
    FinishOnUnwind(uint32_t gen, const Share &caller) : gen_(gen), caller_(caller) {}
    ~FinishOnUnwind() {
        if (finished_)
            return;
        // Marks every point claimed: one more link of the word's chain of
        // read-modify-writes, which the workers' claims (their acquiring
        // compare-exchange) see, so none takes a chunk after it.
        uint64_t word = claims.load(std::memory_order_acquire);
        while (generation_of(word) == gen_ &&
               !claims.compare_exchange_weak(word, all_claimed(word), std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
        }
        const int claimed = next_of(word) < points_of(word) ? next_of(word) : points_of(word);
        // Acquire, pairing with the workers' release in Share::report.
        for (int poll = 0; points_done.load(std::memory_order_acquire) + caller_.held() < claimed; ++poll)
            pause_or_yield(poll);
    }
    void finished() { finished_ = true; }

  private:
    uint32_t gen_;
    const Share &caller_;
    bool finished_ = false;
};

// The re-entry guard: a second call while one runs ends the program.
class RunningBatch {
  public:
    RunningBatch() {
        if (batch_running) {
            std::fputs("orx: a batch of points was started while another was being iterated "
                       "(from the Print Screen handler?)\n",
                       stderr);
            std::abort();
        }
        batch_running = true;
    }
    ~RunningBatch() { batch_running = false; }
    RunningBatch(const RunningBatch &) = delete;
    RunningBatch &operator=(const RunningBatch &) = delete;
};

int points_per_claim(int16_t limit) {
    const int chunk = CHUNK_ITERATIONS / (limit + 1);
    return chunk < 1 ? 1 : chunk > CHUNK_MAX ? int{CHUNK_MAX} : chunk;
}

// The batch written before is handed to the helpers and the calling
// thread's share taken; returns when every point (or part) is done.
void hand_out(int n, int chunk) {
    const int helpers = worker_threads() - 1;
    const uint32_t gen = ++generation;
    // Relaxed: every report of the batch before was counted before its
    // call returned, and no worker reports on this batch before it claims,
    // which the release store of claims below orders after this store.
    points_done.store(0, std::memory_order_relaxed);
    // Release, pairing with the acquire in claim: the batch goes with it.
    claims.store(claim_word(gen, chunk, n, 0), std::memory_order_release);
    for (int k = 0; k < helpers; ++k) {
        // Release, pairing with the acquire loads and the wait in
        // wait_for_batch; notify_one wakes that wait if it sleeps.
        workers[k].go.store(gen, std::memory_order_release);
        workers[k].go.notify_one();
    }
    Share share(gen, 0, 0, true);
    FinishOnUnwind guard(gen, share);
    take_share(share);
    // Acquire, pairing with the workers' release in Share::report: their
    // counts are seen once their points are counted here.
    for (int poll = 0; points_done.load(std::memory_order_acquire) < n; ++poll) {
        platform_keep_alive();
        pause_or_yield(poll);
    }
    guard.finished();
}

// Everything on the calling thread, which still keeps the platform alive.
void run_alone(int n, int chunk) {
    Share all(0, 0, n, true, chunk);
    take_share(all);
}

}  // namespace

int usable_cpus(void) {
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0)
        return CPU_COUNT(&mask);
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware < 1 ? 1 : static_cast<int>(hardware);
}

int default_worker_threads(void) {
    if (const char *text = std::getenv("ORX_THREADS")) {
        long n;
        if (long_from_decimal(text, 1, WORKER_MAX, n))
            return static_cast<int>(n);
        std::fprintf(stderr, "orx: ORX_THREADS=\"%s\" ignored: not a number from 1 to %d\n", text,
                     int{WORKER_MAX});
    }
    const int cpus = usable_cpus();
    return cpus > WORKER_MAX ? int{WORKER_MAX} : cpus;
}

void set_worker_threads(int threads) {
    threads_taking_part = threads < 1 ? 1 : threads > WORKER_MAX ? int{WORKER_MAX} : threads;
    if (making_failed && threads_taking_part > helpers_made + 1)
        threads_taking_part = helpers_made + 1;
}

int worker_threads(void) {
    if (threads_taking_part == 0)
        set_worker_threads(default_worker_threads());
    return threads_taking_part;
}

void start_worker_threads(void) { make_helpers(worker_threads() - 1); }

void iterate_points(const long double *re, const long double *im, const int16_t *order,
                    int16_t *counts, int n, int16_t limit) {
    if (n <= 0)
        return;
    RunningBatch running;
    batch = {re, im, order, counts, limit, nullptr, nullptr};
    make_helpers(worker_threads() - 1);
    if (worker_threads() == 1 || static_cast<long>(n) * (limit + 1) < INLINE_WORK)
        run_alone(n, points_per_claim(limit));
    else
        hand_out(n, points_per_claim(limit));
}

void run_parts(long (*run)(const void *context, int part), const void *context, int parts) {
    if (parts <= 0)
        return;
    RunningBatch running;
    batch = {nullptr, nullptr, nullptr, nullptr, 0, run, context};
    make_helpers(worker_threads() - 1);
    if (worker_threads() == 1 || parts == 1)
        run_alone(parts, 1);
    else
        hand_out(parts, 1);
}
