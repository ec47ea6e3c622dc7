// What a deep render holds at its largest, counted from the types it holds
// them in, so that a caller can refuse a render that would not fit before
// it begins (deep_memory, deep/deep.h).
#include <mpfr.h>

#include <algorithm>

#include "deep/bilinear.h"
#include "deep/deep.h"
#include "deep/fine.h"
#include "deep/wide.h"
#include "deep/wide_start.h"
#include "engine/workers.h"

namespace {

// One number of the orbit at FINE_BITS in an MpfrArray: its struct and its
// limbs, with the allocator's word of bookkeeping.
constexpr long FINE_NUMBER = sizeof(__mpfr_struct) + (FINE_BITS + 63) / 64 * 8 + 16;

// Per iteration of the reference orbit, what the render can hold at once:
// the centre's orbit (Z, its low parts and |Z|), its bilinear steps (half
// an iteration's worth over all levels), the same orbit kept again for the
// pair passes with its low parts and pairs of doubles, once more for the
// fine pass at FINE_BITS with its four doubles, the starts of the wide and
// the fine pass, and one tile reference a thread in the rounds after them.
// Below the range of long double the pairs of doubles do not run: neither
// their orbit nor their start is held.
long per_iteration(int threads, bool scaled) {
    long orbit = 2 * sizeof(long double) + sizeof(double);
    long pairs = orbit + 2 * sizeof(long double) + 2 * sizeof(Narrow);
    long fine = pairs + 2 * FINE_NUMBER + 8 * sizeof(double);
    long bilinear = sizeof(BilinearStep) / 2;
    long wide_start = 2 * sizeof(Wide) + sizeof(long double);
    long fine_start = 2 * FINE_NUMBER + sizeof(long double);
    long pair_pass = scaled ? 0 : pairs + wide_start;
    return orbit + bilinear + pair_pass + fine + fine_start + threads * orbit;
}

}  // namespace

long deep_memory(int size, long length, const DeepOptions &options, bool scaled) {
    long side = static_cast<long>(size) * options.samples;
    long rows = options.band_rows > 0 ? std::min<long>(options.band_rows, side) : side;
    long per_point = sizeof(int32_t) + sizeof(uint8_t) + (options.smooth ? sizeof(double) : 0);
    return rows * side * per_point + (length + 1) * per_iteration(worker_threads(), scaled);
}
