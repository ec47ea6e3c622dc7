// The iteration z -> z^2 + c in 80-bit extended precision, written once and
// forced inline into every loop that counts points, so that the hot loop
// of the scanners and the cells carries no call and no narrower type.
#pragma once

#include <cstdint>

// Held as single precision, as the program always did; both are exact.
inline constexpr float escape_bound = 4.0f;
inline constexpr float doubling = 2.0f;

// The number of steps taken from z = 0 until |z|^2 reached 4 or the count
// passed the limit (then limit + 1). The limit test comes first, so the last
// z of a value that never escapes is not tested. An unordered comparison
// (a NaN) does not stop the loop. orbit_resume goes on from a count and a z
// reached so far, as the loop itself would.
[[gnu::always_inline]] inline int32_t orbit_resume(long double c_re, long double c_im, int32_t limit,
                                                   int32_t count, long double z_re, long double z_im) {
    while (count <= limit) {
        long double re2 = z_re * z_re;
        long double im2 = z_im * z_im;
        if (re2 + im2 >= escape_bound)
            break;
        long double t_re = re2 - im2;
        long double t_im = (z_re * doubling) * z_im;
        z_re = t_re + c_re;
        z_im = t_im + c_im;
        ++count;
    }
    return count;
}

[[gnu::always_inline]] inline int32_t orbit_count(long double c_re, long double c_im, int32_t limit) {
    return orbit_resume(c_re, c_im, limit, 0, 0.0L, 0.0L);
}

// Two orbits in one instruction stream. One orbit's steps wait on each
// other (each product and sum needs the one before), which leaves the FPU
// idle most of the time; a second, independent orbit fills those gaps.
// Every step of each orbit is the same operations in the same order and
// precision as orbit_resume's (z_re * 2 as z_re + z_re, which is the same
// value), so each count is the one orbit_count gives.
// The offsets the instruction stream reads: 16 bytes per extended value.
struct TwoOrbits {
    long double z0_re, z0_im, z1_re, z1_im;
    long double c0_re, c0_im, c1_re, c1_im;
    int32_t count0, count1;
};
static_assert(sizeof(long double) == 16, "TwoOrbits' offsets");

// Steps both orbits until one of them ends, then returns which (0 or 1);
// that one's count is final, and the other's count and z are where its loop
// stands, so orbit_resume or another call can go on with it.
inline int orbits_until_one_ends(TwoOrbits &o, int32_t limit) {
    static const float bound = escape_bound;
    int ended;
    // The x87 stack holds z0_re, z0_im, z1_re, z1_im throughout; the values
    // of c and the bound come from memory.
    asm volatile(
        ".intel_syntax noprefix\n\t"
        "fld tbyte ptr [%[o] + 48]\n\t"
        "fld tbyte ptr [%[o] + 32]\n\t"
        "fld tbyte ptr [%[o] + 16]\n\t"
        "fld tbyte ptr [%[o] + 0]\n\t"
        "1:\n\t"
        // orbit 0 at st(0), st(1)
        "cmp %[n0], %[limit]\n\t"
        "jg 10f\n\t"
        "fld dword ptr [%[bound]]\n\t"
        "fld st(1)\n\t"
        "fmul st(0), st(0)\n\t"           // re2 4 zr zi
        "fld st(3)\n\t"
        "fmul st(0), st(0)\n\t"           // im2 re2 4 zr zi
        "fld st(1)\n\t"
        "fadd st(0), st(1)\n\t"           // re2 + im2, im2, re2, 4
        "fcomip st(0), st(3)\n\t"         // not below 4 (and ordered): ended
        "fstp st(2)\n\t"                  // re2 im2 zr zi
        "jae 11f\n\t"
        "fsub st(0), st(1)\n\t"           // t_re = re2 - im2
        "fstp st(1)\n\t"                  // t_re zr zi
        "fxch st(1)\n\t"
        "fadd st(0), st(0)\n\t"           // zr * 2
        "fmulp st(2), st(0)\n\t"          // t_re, t_im = (zr * 2) * zi
        "fld tbyte ptr [%[o] + 64]\n\t"
        "faddp st(1), st(0)\n\t"          // z_re = t_re + c_re
        "fld tbyte ptr [%[o] + 80]\n\t"
        "faddp st(2), st(0)\n\t"          // z_im = t_im + c_im
        "inc %[n0]\n\t"
        // orbit 1 at st(2), st(3)
        "cmp %[n1], %[limit]\n\t"
        "jg 20f\n\t"
        "fld dword ptr [%[bound]]\n\t"
        "fld st(3)\n\t"
        "fmul st(0), st(0)\n\t"
        "fld st(5)\n\t"
        "fmul st(0), st(0)\n\t"
        "fld st(1)\n\t"
        "fadd st(0), st(1)\n\t"
        "fcomip st(0), st(3)\n\t"
        "fstp st(2)\n\t"
        "jae 21f\n\t"
        "fsub st(0), st(1)\n\t"
        "fstp st(1)\n\t"                  // t_re z0_re z0_im z1_re z1_im
        "fld st(3)\n\t"
        "fadd st(0), st(0)\n\t"
        "fmulp st(5), st(0)\n\t"          // t_re z0_re z0_im z1_re t_im
        "fld tbyte ptr [%[o] + 96]\n\t"
        "faddp st(1), st(0)\n\t"
        "fstp st(3)\n\t"                  // z0_re z0_im z1_re' t_im
        "fld tbyte ptr [%[o] + 112]\n\t"
        "faddp st(4), st(0)\n\t"
        "inc %[n1]\n\t"
        "jmp 1b\n\t"
        "11:\n\t"
        "fstp st(0)\n\t"
        "fstp st(0)\n\t"
        "10:\n\t"
        "mov %[ended], 0\n\t"
        "jmp 30f\n\t"
        "21:\n\t"
        "fstp st(0)\n\t"
        "fstp st(0)\n\t"
        "20:\n\t"
        "mov %[ended], 1\n\t"
        "30:\n\t"
        "fstp tbyte ptr [%[o] + 0]\n\t"
        "fstp tbyte ptr [%[o] + 16]\n\t"
        "fstp tbyte ptr [%[o] + 32]\n\t"
        "fstp tbyte ptr [%[o] + 48]\n\t"
        ".att_syntax prefix\n\t"
        : [n0] "+r"(o.count0), [n1] "+r"(o.count1), [ended] "=&r"(ended)
        : [o] "r"(&o), [limit] "r"(limit), [bound] "r"(&bound)
        : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)", "cc", "memory");
    return ended;
}
