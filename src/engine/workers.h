// The worker threads that iterate a batch of points whose c is already
// fixed. Only counts come back: every decision, table write, record and
// pixel stays with the caller, which applies the counts in its own order,
// so a picture's bytes do not depend on how many threads iterated it.
#pragma once

#include <cstdint>

// The most points one batch holds: the inner points of a 50 block's 25 cells.
enum { BATCH_CAPACITY = 2048 };

// counts[i] := the escape count of (re[i], im[i]) with the limit, for
// i = 0 ... n - 1, spread over the threads; returns when all are there.
// order, when not nullptr, is the order in which the points are handed out
// (a permutation of 0 ... n - 1): the costly ones first shorten the wait for
// the last.
// While it waits, the calling thread keeps the platform alive, so that a
// Print Screen request is delivered from inside this call.
void iterate_points(const long double *re, const long double *im, const int16_t *order,
                    int16_t *counts, int n, int16_t limit);

// Threads taking part, the calling thread included: 1 runs everything on
// the calling thread. Threads are made the first time they are needed and
// kept for the whole run; fewer may take part later.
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

// ORX_THREADS from the environment when it is a number 1 ... WORKER_MAX,
// otherwise every hardware thread (at most WORKER_MAX).
enum { WORKER_MAX = 256 };
int default_worker_threads(void);
