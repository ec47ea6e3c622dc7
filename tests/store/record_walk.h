// Test helper shared by the engine and store tests: the record stream as it
// stands in the pool, read back word by word from the start marker to the
// write position, and cut into records.
#pragma once

#include <cstdint>
#include <vector>

#include "state/state.h"
#include "store/pool.h"
#include "store/records.h"

struct WalkedRecord {
    int16_t marker;               // -2 uniform, -1 computed, anything else stray
    int16_t x, y;
    PoolPosition at;              // where the marker stands
    std::vector<int16_t> counts;  // 1 for a uniform cell, 100 for a computed one
};

struct WalkedStream {
    std::vector<int16_t> words;   // from the start marker at (0, 1) on
    std::vector<WalkedRecord> records;
    bool end_marker = false;      // the stream ends with -4
};

// Word k after a reset (the start marker is word 0) stands here.
inline PoolPosition position_of_word(long k) {
    if (k < POOL_LAST_POSITION)
        return {0, static_cast<int32_t>(k + 1)};
    long rest = k - POOL_LAST_POSITION;
    return {static_cast<int16_t>(1 + rest / (POOL_LAST_POSITION + 1)),
            static_cast<int32_t>(rest % (POOL_LAST_POSITION + 1))};
}

inline bool same_position(PoolPosition a, PoolPosition b) {
    return a.block == b.block && a.position == b.position;
}

inline WalkedStream walk_stream(void) {
    WalkedStream stream;
    stream.words.push_back(pool_seek_read(0, 1));
    while (!same_position(pool_read_position, pool_write_position))
        stream.words.push_back(pool_read_next());
    const std::vector<int16_t> &w = stream.words;
    size_t i = 1;
    while (i < w.size()) {
        WalkedRecord r{w[i], -1, -1, position_of_word(static_cast<long>(i)), {}};
        const size_t words = static_cast<size_t>(record_words(w[i]));
        const size_t counts = words > 2 ? words - 2 : 0;
        if (w[i] == RECORD_END && i + 1 == w.size()) {
            stream.end_marker = true;
            break;
        }
        if (counts > 0 && i + 3 + counts <= w.size()) {
            r.x = w[i + 1];
            r.y = w[i + 2];
            r.counts.assign(w.begin() + static_cast<long>(i) + 3,
                            w.begin() + static_cast<long>(i + 3 + counts));
            i += 3 + counts;
        } else {
            ++i;
        }
        stream.records.push_back(r);
    }
    return stream;
}
