// The arithmetic at the bottom of the engine: the escape count of one value
// in 80-bit extended precision, a picture point with its progress pixel,
// and the deep probe of work mode.
#pragma once

#include <cstdint>

int16_t escape_count(long double c_re, long double c_im, int16_t limit);
// counts[i] := escape_count(re[i], im[i], limit) for i = 0 ... n - 1, on the
// calling thread, two orbits at a time in one instruction stream.
void escape_counts(const long double *re, const long double *im, int16_t *counts, int n, int16_t limit);
// Iterates and draws picture point (x, y) of the current header.
int16_t compute_point(int16_t x, int16_t y);
// The dipstick of an .orx picture: one value in 80-bit with limit 999,998;
// 999,999 means the value did not escape. "Deep" is the depth of the look,
// not a deep picture: those are src/deep/, whose dipstick is a one-point
// deep render (ui/work_mode.cpp).
int32_t deep_probe(const long double &c_re, const long double &c_im);
