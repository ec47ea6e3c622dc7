// The worker threads that iterate a batch of points whose c is already
// fixed. Only counts come back: every decision, table write, record and
// pixel stays with the caller, which applies the counts in its own order,
// so a picture's bytes do not depend on how many threads iterated it.
//
// The contract:
// - One calling thread. iterate_points and run_parts are called from one
//   thread only (the program's main thread), one call at a time; the
//   thread settings below are changed from that thread between calls.
// - No re-entry. While a call runs, the calling thread runs the Print
//   Screen handler from inside platform_keep_alive; that handler (and
//   anything else the call reaches) must not start another batch. A call
//   made while one is running ends the program at once with a message on
//   standard error rather than handing out a batch whose arrays are in use.
// - The workers read only the batch (its c values, order and limit, or the
//   context of run_parts) and write only its counts (or what run writes for
//   its own parts). They touch no table, pixel, record or platform call.
#pragma once

#include <cstdint>

// The most points one batch holds: the inner points of a 50 block's 25 cells.
enum { BATCH_CAPACITY = 2048 };
// The most parts one run_parts call hands out (pieces of work for the
// threads; not orxtool's --part K/N of a film or poster).
enum { RUN_PARTS_MAX = 4095 };

// counts[i] := the escape count of (re[i], im[i]) with the limit, for
// i = 0 ... n - 1, spread over the threads; returns when all are there.
// order, when not nullptr, is the order in which the points are handed out
// (a permutation of 0 ... n - 1): the costly ones first shorten the wait for
// the last.
// While it waits, the calling thread keeps the platform alive, so that a
// Print Screen request is delivered from inside this call.
void iterate_points(const long double *re, const long double *im, const int16_t *order,
                    int16_t *counts, int n, int16_t limit);

// run(context, part) for part = 0 ... parts - 1 (at most RUN_PARTS_MAX), each
// once, on the threads taking part; returns when every part has run. run
// returns the iterations it made (the calling thread keeps the platform
// alive by them), may read what context points to and writes only what
// belongs to its part.
void run_parts(long (*run)(const void *context, int part), const void *context, int parts);

// Threads taking part, the calling thread included: 1 runs everything on
// the calling thread. The threads are made by start_worker_threads (at
// start-up) or on the first batch after more were asked for, and kept for
// the whole run; fewer may take part later. When the system cannot make a
// thread, those already made are all that take part (none: everything runs
// on the calling thread), and worker_threads() says so.
void set_worker_threads(int threads);
int worker_threads(void);
// Makes the threads of worker_threads() now, at start-up, rather than in the
// middle of the first picture.
void start_worker_threads(void);
// The points of one batch with their c, in the order their caller applies
// the counts.
struct PointBatch {
    long double re[BATCH_CAPACITY];
    long double im[BATCH_CAPACITY];
    int16_t counts[BATCH_CAPACITY];
    int16_t order[BATCH_CAPACITY];  // see iterate_points; used when ordered
    int size;
    bool ordered;
};

inline void batch_add(PointBatch &batch, long double re, long double im) {
    batch.re[batch.size] = re;
    batch.im[batch.size] = im;
    ++batch.size;
}

inline void batch_iterate(PointBatch &batch, int16_t limit) {
    iterate_points(batch.re, batch.im, batch.ordered ? batch.order : nullptr, batch.counts,
                   batch.size, limit);
}

// ORX_THREADS from the environment when it is a number 1 ... WORKER_MAX
// (any other value is said on standard error to be ignored), otherwise
// one thread for each CPU the process may run on (at most WORKER_MAX).
enum { WORKER_MAX = 256 };
int default_worker_threads(void);
// The CPUs the process may run on: its affinity mask, else the machine's.
int usable_cpus(void);
