// A growing array of MPFR numbers of one precision that clears them when it
// goes: the reference orbit kept at more bits than a pair holds. The numbers
// live in one vector of MPFR's own structs, which may move in memory as the
// vector grows (the limbs they point to do not), so a pointer to one holds
// only until the next push.
#pragma once

#include <mpfr.h>

#include <utility>
#include <vector>

class MpfrArray {
public:
    MpfrArray() = default;
    MpfrArray(const MpfrArray &) = delete;
    MpfrArray &operator=(const MpfrArray &) = delete;
    // A moved vector is left empty, so the numbers are the new owner's alone.
    MpfrArray(MpfrArray &&) = default;
    // The target's own numbers are cleared before it takes the others'.
    MpfrArray &operator=(MpfrArray &&other) noexcept {
        if (this != &other) {
            clear();
            numbers_ = std::move(other.numbers_);
            other.numbers_.clear();
            bits_ = other.bits_;
        }
        return *this;
    }
    ~MpfrArray() { clear(); }

    // Empties the array; the numbers pushed from now on have `bits`.
    void reset(mpfr_prec_t bits, size_t room) {
        clear();
        bits_ = bits;
        numbers_.reserve(room);
    }
    // x rounded to nearest at the array's precision.
    void push(mpfr_srcptr x) {
        numbers_.emplace_back();
        mpfr_init2(&numbers_.back(), bits_);
        mpfr_set(&numbers_.back(), x, MPFR_RNDN);
    }
    mpfr_srcptr operator[](size_t k) const { return &numbers_[k]; }
    size_t size() const { return numbers_.size(); }
    mpfr_prec_t bits() const { return bits_; }

private:
    void clear() {
        for (__mpfr_struct &x : numbers_)
            mpfr_clear(&x);
        numbers_.clear();
    }
    std::vector<__mpfr_struct> numbers_;
    mpfr_prec_t bits_ = MPFR_PREC_MIN;
};
