// The MPFR holders own their limbs: every limb allocated through GMP's
// memory functions is freed again, whatever is moved where.
#include <gtest/gtest.h>

#include <gmp.h>

#include <cstdlib>
#include <utility>

#include "deep/mpfr_array.h"
#include "deep/mpfr_value.h"

namespace {

long live_blocks;

void *counted_alloc(size_t n) {
    ++live_blocks;
    return std::malloc(n);
}
void *counted_realloc(void *p, size_t, size_t n) { return std::realloc(p, n); }
void counted_free(void *p, size_t) {
    --live_blocks;
    std::free(p);
}

// GMP's memory functions counted for the fixture's lifetime.
class MpfrOwnership : public testing::Test {
protected:
    void SetUp() override {
        mp_get_memory_functions(&alloc_, &realloc_, &free_);
        mp_set_memory_functions(counted_alloc, counted_realloc, counted_free);
        live_blocks = 0;
    }
    void TearDown() override { mp_set_memory_functions(alloc_, realloc_, free_); }

    static void fill(MpfrArray &a, int n) {
        Mpfr x(200);
        mpfr_set_ui(x, 3, MPFR_RNDN);
        a.reset(200, static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            a.push(x);
    }

private:
    void *(*alloc_)(size_t);
    void *(*realloc_)(void *, size_t, size_t);
    void (*free_)(void *, size_t);
};

TEST_F(MpfrOwnership, MovesKeepEveryLimbOwnedOnce) {
    {
        MpfrArray a, b;
        fill(a, 5);
        fill(b, 7);
        ASSERT_GT(live_blocks, 0);
        b = std::move(a);  // b's own seven numbers must go here
        EXPECT_EQ(b.size(), 5U);
        EXPECT_EQ(mpfr_cmp_ui(b[4], 3), 0);
        MpfrArray c(std::move(b));
        EXPECT_EQ(c.size(), 5U);
        fill(b, 2);  // a moved-from array is usable again
        c = std::move(c);
        EXPECT_EQ(c.size(), 5U);
    }
    EXPECT_EQ(live_blocks, 0);
}

TEST_F(MpfrOwnership, AValueIsFreedOnTheWayOutOfAnException) {
    try {
        Mpfr x(500);
        mpfr_set_ui(x, 1, MPFR_RNDN);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(live_blocks, 0);
}

}  // namespace
