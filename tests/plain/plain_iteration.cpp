// c = centre + (k_i (s / 2), -k_j (s / 2)), k = 2 i - (size - 1), the exact
// decimal grid point rounded once to the chosen precision, every value
// after it at that precision; the escape test compares |z|^2 with 4 in MPFR.
#include "plain/plain_iteration.h"

#include <mpfr.h>

#include <atomic>
#include <thread>

#include "deep/exact_grid.h"
#include "deep/mpfr_value.h"

namespace {

struct Plain {
    explicit Plain(mpfr_prec_t bits) : c_re(bits), c_im(bits), re(bits), im(bits), re2(bits), im2(bits), sum(bits) {}
    Mpfr c_re, c_im, re, im, re2, im2, sum;
};

int32_t plain_count(Plain &p, int32_t depth) {
    mpfr_set_zero(p.re, 1);
    mpfr_set_zero(p.im, 1);
    int32_t n = 0;
    for (; n <= depth; ++n) {
        mpfr_sqr(p.re2, p.re, MPFR_RNDN);
        mpfr_sqr(p.im2, p.im, MPFR_RNDN);
        mpfr_add(p.sum, p.re2, p.im2, MPFR_RNDN);
        if (mpfr_cmp_ui(p.sum, 4) >= 0)
            break;
        mpfr_mul(p.im, p.re, p.im, MPFR_RNDN);
        mpfr_mul_2ui(p.im, p.im, 1, MPFR_RNDN);
        mpfr_add(p.im, p.im, p.c_im, MPFR_RNDN);
        mpfr_sub(p.re, p.re2, p.im2, MPFR_RNDN);
        mpfr_add(p.re, p.re, p.c_re, MPFR_RNDN);
    }
    return n;
}

struct Job {
    const DeepSquare *square;
    int size;
    long bits, c_bits;
    const std::vector<int> *i, *j;
    std::vector<int32_t> *counts;
    std::atomic<size_t> next{0};
};

void run(Job *job) {
    Plain p(job->bits);
    long c_bits = job->c_bits > 0 ? job->c_bits : job->bits;
    Mpfr c_re(c_bits), c_im(c_bits);
    ExactGrid grid;
    if (grid.set(*job->square, job->size, 1))
        for (size_t k; (k = job->next.fetch_add(1)) < job->i->size();) {
            grid.point(2L * (*job->i)[k] - (job->size - 1), (job->size - 1) - 2L * (*job->j)[k], c_re, c_im);
            mpfr_set(p.c_re, c_re, MPFR_RNDN);
            mpfr_set(p.c_im, c_im, MPFR_RNDN);
            (*job->counts)[k] = plain_count(p, job->square->depth);
        }
}

}  // namespace

std::vector<int32_t> plain_counts(const DeepSquare &square, int size,
                                  const std::vector<int> &points_i, const std::vector<int> &points_j,
                                  long bits, int threads, long c_bits) {
    std::vector<int32_t> counts(points_i.size(), 0);
    Job job;
    job.c_bits = c_bits;
    job.square = &square;
    job.size = size;
    job.bits = bits > 0 ? bits : (square.precision > 0 ? square.precision : deep_precision(square, size)) + 32;
    job.i = &points_i;
    job.j = &points_j;
    job.counts = &counts;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(run, &job);
    for (std::thread &w : workers)
        w.join();
    return counts;
}

std::vector<int32_t> plain_grid(const DeepSquare &square, int size, long bits, int threads) {
    std::vector<int> is, js;
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            is.push_back(i);
            js.push_back(j);
        }
    return plain_counts(square, size, is, js, bits, threads);
}
