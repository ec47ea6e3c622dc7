// The worker threads. A batch is handed out in small chunks through one
// shared claim word, so that a chunk of points inside the set (depth + 1
// iterations each) and a chunk of points that escape at once cost the
// others nothing: whoever is free takes the next chunk. The calling thread
// takes chunks too and, between them and while it waits for the last ones,
// keeps the platform alive.
//
// The claim word carries the batch's generation, so a thread that wakes late
// for a batch long finished can never take a chunk of the next one; a
// thread reads the batch's arrays only after a successful claim, and the
// caller does not touch them again until every claimed point is reported
// done. The workers touch nothing else.
#include "engine/workers.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/kernel.h"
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
int helpers_made;
int threads_taking_part;     // 0: not chosen yet

struct Batch {
    const long double *re;
    const long double *im;
    const int16_t *order;  // claim k takes point order[k]; nullptr: point k
    int16_t *counts;
    int32_t limit;
};
Batch batch;
uint32_t generation;  // the calling thread's count of batches handed out

// [generation: 32][points per claim: 8][points: 12][next claim: 12]
alignas(64) std::atomic<uint64_t> claims;
alignas(64) std::atomic<int> points_done;
static_assert(BATCH_CAPACITY < 4096 && CHUNK_MAX < 256, "the claim word's fields");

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
    uint64_t word = claims.load(std::memory_order_acquire);
    for (;;) {
        if (generation_of(word) != gen || next_of(word) >= points_of(word))
            return false;
        const int n = points_of(word), next = next_of(word);
        const int end = next + chunk_of(word) < n ? next + chunk_of(word) : n;
        if (claims.compare_exchange_weak(word, claim_word(gen, chunk_of(word), n, end), std::memory_order_acq_rel,
                                         std::memory_order_acquire)) {
            first = next;
            last = end;
            return true;
        }
    }
}

// Returns the iterations made.
long iterate_range(int first, int last) {
    long iterations = 0;
    for (int k = first; k < last; ++k) {
        const int i = batch.order != nullptr ? batch.order[k] : k;
        batch.counts[i] = static_cast<int16_t>(orbit_count(batch.re[i], batch.im[i], batch.limit));
        iterations += batch.counts[i];
    }
    points_done.fetch_add(last - first, std::memory_order_release);
    return iterations;
}

// A short pause between polls, then a yield.
void pause_or_yield(int poll) {
    if (poll < EAGER_POLLS)
        __builtin_ia32_pause();
    else
        std::this_thread::yield();
}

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
        int first, last;
        while (claim(seen, first, last))
            iterate_range(first, last);
    }
}

// Detached: a program that ends in the middle of a picture (the window
// closed, a fatal error) ends at once, whatever the workers are doing.
void make_helpers(int helpers) {
    for (; helpers_made < helpers; ++helpers_made)
        std::thread(worker_loop, &workers[helpers_made]).detach();
}

// The calling thread's share; it looks at the platform between chunks.
class CallerShare {
  public:
    void run(int first, int last) {
        iterations_ += iterate_range(first, last);
        if (iterations_ >= ITERATIONS_PER_KEEP_ALIVE) {
            iterations_ = 0;
            platform_keep_alive();
        }
    }

  private:
    long iterations_ = 0;
};

// If the platform ends the program from inside a wait (a headless run's
// exit is an exception), no chunk is handed out any more and the ones
// already taken are waited for, so that the next batch finds the arrays free.
class FinishOnUnwind {
  public:
    explicit FinishOnUnwind(uint32_t gen) : gen_(gen) {}
    ~FinishOnUnwind() {
        if (finished_)
            return;
        uint64_t word = claims.load(std::memory_order_acquire);
        while (generation_of(word) == gen_ &&
               !claims.compare_exchange_weak(word, all_claimed(word), std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
        }
        const int claimed = next_of(word) < points_of(word) ? next_of(word) : points_of(word);
        for (int poll = 0; points_done.load(std::memory_order_acquire) < claimed; ++poll)
            pause_or_yield(poll);
    }
    void finished() { finished_ = true; }

  private:
    uint32_t gen_;
    bool finished_ = false;
};

int points_per_claim(int16_t limit) {
    const int chunk = CHUNK_ITERATIONS / (limit + 1);
    return chunk < 1 ? 1 : chunk > CHUNK_MAX ? int{CHUNK_MAX} : chunk;
}

// In chunks too, so that a deep batch on one thread still looks at the
// platform every fraction of a millisecond.
void iterate_on_caller(int n, int16_t limit) {
    CallerShare share;
    const int chunk = points_per_claim(limit);
    for (int first = 0; first < n; first += chunk)
        share.run(first, first + chunk < n ? first + chunk : n);
}

}  // namespace

int default_worker_threads(void) {
    if (const char *text = std::getenv("ORX_THREADS")) {
        char *end = nullptr;
        long n = std::strtol(text, &end, 10);
        if (end != text && *end == 0 && n >= 1 && n <= WORKER_MAX)
            return static_cast<int>(n);
    }
    unsigned hardware = std::thread::hardware_concurrency();
    if (hardware < 1)
        return 1;
    return hardware > WORKER_MAX ? int{WORKER_MAX} : static_cast<int>(hardware);
}

void set_worker_threads(int threads) {
    threads_taking_part = threads < 1 ? 1 : threads > WORKER_MAX ? int{WORKER_MAX} : threads;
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
    batch = {re, im, order, counts, limit};
    points_done.store(0, std::memory_order_relaxed);
    const int helpers = worker_threads() - 1;
    if (helpers == 0 || static_cast<long>(n) * (limit + 1) < INLINE_WORK) {
        iterate_on_caller(n, limit);
        return;
    }
    make_helpers(helpers);
    const uint32_t gen = ++generation;
    claims.store(claim_word(gen, points_per_claim(limit), n, 0), std::memory_order_release);
    for (int k = 0; k < helpers; ++k) {
        workers[k].go.store(gen, std::memory_order_release);
        workers[k].go.notify_one();
    }
    FinishOnUnwind guard(gen);
    CallerShare share;
    int first, last;
    while (claim(gen, first, last))
        share.run(first, last);
    for (int poll = 0; points_done.load(std::memory_order_acquire) < n; ++poll) {
        platform_keep_alive();
        pause_or_yield(poll);
    }
    guard.finished();
}
