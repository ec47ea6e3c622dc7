// Deep pictures by hand: the time of one square rendered by perturbation
// alone and by perturbation with bilinear approximation, with the reference
// orbit's share and the first pass's (before the doubtful points are
// computed again), on the threads given, and the plain MPFR iteration of a
// few of its points (every point of a 401-point picture would take hours)
// with the time the whole picture would take that way.
//
//   orx_deep_bench RE IM SPAN DEPTH [SIZE [THREADS [PLAIN_POINTS]]]
//
// Run it pinned (taskset) and alternate the runs being compared.
// ORX_BENCH_BILINEAR_ONLY=1 runs perturbation with bilinear approximation
// alone (the default method), ORX_BENCH_NO_REPAIR=1 leaves the doubtful
// points as they are; ORX_DEEP_LANES=0 and ORX_DEEP_FIRST=80|narrow choose
// the narrow pass's way and the first pass (deep/narrow_lanes.h,
// deep/first_pass.cpp), and the first line says whether the lanes are used.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "deep/deep.h"
#include "deep/narrow_lanes.h"
#include "engine/workers.h"
#include "plain/plain_iteration.h"

namespace {

void run(const DeepSquare &square, int size, int threads, DeepMethod method, bool repair,
         const char *name, DeepPicture &picture) {
    set_worker_threads(threads);
    DeepOptions options;
    options.method = method;
    options.repair = repair;
    std::string error;
    if (!deep_render(square, size, options, picture, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    long long steps = 0;
    for (int32_t c : picture.counts)
        steps += c;
    std::printf("%-34s %8.3f s  (reference %.3f s, first pass to %.3f s, pairs to %.3f s for %ld points, "
                "fine to %.3f s for %ld points, rounds for %ld points; %d references, %ld doubtful left, "
                "%.1f ns per iteration and thread)\n",
                name, picture.total_seconds, picture.reference_seconds, picture.first_pass_seconds,
                picture.pair_seconds, picture.pair_points, picture.fine_seconds, picture.fine_points,
                picture.round_points, picture.references,
                picture.doubtful_points, 1e9 * picture.total_seconds * threads / static_cast<double>(steps));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: orx_deep_bench RE IM SPAN DEPTH [SIZE [THREADS [PLAIN_POINTS]]]\n");
        return 2;
    }
    DeepSquare square{argv[1], argv[2], argv[3], static_cast<int32_t>(std::atol(argv[4])), 0};
    int size = argc > 5 ? std::atoi(argv[5]) : 401;
    int threads = argc > 6 ? std::atoi(argv[6]) : 1;
    int plain_points = argc > 7 ? std::atoi(argv[7]) : 0;
    std::printf("%d x %d points, depth %d, span %s, %d threads, precision %ld bits, narrow lanes %s\n", size, size,
                square.depth, square.span.c_str(), threads, deep_precision(square, size),
                narrow_lanes_in_use() ? "on" : "off");
    DeepPicture perturbed, bilinear, unrepaired;
    bool with_repair = std::getenv("ORX_BENCH_NO_REPAIR") == nullptr;
    if (std::getenv("ORX_BENCH_BILINEAR_ONLY") != nullptr) {
        run(square, size, threads, DEEP_BILINEAR, with_repair, "perturbation + bilinear", bilinear);
        return 0;
    }
    run(square, size, threads, DEEP_PERTURBATION, with_repair, "perturbation", perturbed);
    run(square, size, threads, DEEP_BILINEAR, with_repair, "perturbation + bilinear", bilinear);
    run(square, size, threads, DEEP_BILINEAR, false, "perturbation + bilinear, no repair", unrepaired);
    long long differ = 0, steps = 0;
    for (size_t k = 0; k < perturbed.counts.size(); ++k) {
        differ += perturbed.counts[k] != bilinear.counts[k];
        steps += bilinear.counts[k];
    }
    std::printf("counts that differ between the two: %lld of %zu; mean count %.0f\n", differ,
                perturbed.counts.size(), static_cast<double>(steps) / static_cast<double>(perturbed.counts.size()));
    if (plain_points > 0) {
        // Points spread over the grid, a diagonal's worth.
        std::vector<int> is, js;
        for (int k = 0; k < plain_points; ++k) {
            is.push_back(static_cast<int>((static_cast<long>(k) * 7919) % size));
            js.push_back(static_cast<int>((static_cast<long>(k) * 104729 + size / 3) % size));
        }
        auto start = std::chrono::steady_clock::now();
        std::vector<int32_t> counts = plain_counts(square, size, is, js, 0, threads);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        long long plain_steps = 0, equal = 0;
        for (size_t k = 0; k < counts.size(); ++k) {
            plain_steps += counts[k];
            equal += counts[k] == bilinear.counts[static_cast<size_t>(js[k]) * size + is[k]];
        }
        double per_step = seconds * threads / static_cast<double>(plain_steps);
        std::printf("plain MPFR, %d points      %8.3f s  (%.0f ns per iteration; the whole picture "
                    "about %.0f s on %d threads; %lld of %d equal to the bilinear counts)\n",
                    plain_points, seconds, 1e9 * per_step, per_step * static_cast<double>(steps) / threads,
                    threads, equal, plain_points);
    }
    return 0;
}
