// Work split into parts for several processes or machines: which frames or
// key frames a part K of N computes, and the horizontal bands of a large
// render. Pure arithmetic, the same in every part, so that the parts agree
// on who does what without talking to each other.
#pragma once

// Part k of n, 1 <= k <= n.
struct Part {
    long k, n;
};
// The most parts a film or poster is split into (N of --part K/N); not the
// engine's RUN_PARTS_MAX, the pieces of work one run_parts call hands out.
enum { PART_COUNT_MAX = 10000 };

// "K/N" with 1 <= K <= N <= PART_COUNT_MAX, nothing before or after.
bool parse_part(const char *text, Part &part);
// What parse_part takes, for the message that refuses a value.
extern const char part_range[];

// Item i (0, 1, ...) of a list whose cost grows along it belongs to one
// part. The items are dealt out back and forth: 1, 2, ..., N, N, ..., 2, 1,
// 1, 2, ..., so that every part gets the same number of items, give or take
// one, and a cost that grows steadily is shared about evenly.
long part_of_item(long item, long parts);
bool item_in_part(long item, const Part &part);

// A render of size rows is cut into bands of BAND_ROWS rows (the last one
// shorter). The bands depend on the size alone, so that the assembly needs
// no part count.
enum { BAND_ROWS = 64 };
long band_count(long size);
// The first row of the band and its number of rows.
void band_rows(long band, long size, long &first, long &rows);
