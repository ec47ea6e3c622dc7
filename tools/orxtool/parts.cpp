// The split of parts.h: parts dealt out back and forth, bands of fixed
// height.
#include "parts.h"

#include <cerrno>
#include <cstdlib>

namespace {

bool parse_count(const char *text, char stop, const char **end, long &value) {
    if (*text < '0' || *text > '9')
        return false;
    char *after = nullptr;
    errno = 0;
    value = std::strtol(text, &after, 10);
    *end = after;
    return errno == 0 && *after == stop && value >= 1 && value <= PART_COUNT_MAX;
}

}  // namespace

const char part_range[] = "K/N with 1 <= K <= N <= 10000";
static_assert(PART_COUNT_MAX == 10000, "part_range names PART_COUNT_MAX");

bool parse_part(const char *text, Part &part) {
    const char *end = nullptr;
    Part p{};
    if (text == nullptr || !parse_count(text, '/', &end, p.k) || !parse_count(end + 1, 0, &end, p.n))
        return false;
    if (p.k > p.n)
        return false;
    part = p;
    return true;
}

long part_of_item(long item, long parts) {
    long round = item / parts, place = item % parts;
    return 1 + (round % 2 == 0 ? place : parts - 1 - place);
}

bool item_in_part(long item, const Part &part) { return part_of_item(item, part.n) == part.k; }

long band_count(long size) { return (size + BAND_ROWS - 1) / BAND_ROWS; }

void band_rows(long band, long size, long &first, long &rows) {
    first = band * BAND_ROWS;
    rows = size - first < long{BAND_ROWS} ? size - first : long{BAND_ROWS};
}
