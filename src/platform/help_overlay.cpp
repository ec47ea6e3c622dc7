// Lays the help out in a framed box over the middle of the screen: the
// heading, then the keys in one column and what they do, wrapped, in the
// next; a closing line says how to leave it.
#include "platform/help_overlay.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr int GLYPH_W = 8, GLYPH_H = 16, LINE_H = 18;
constexpr int BOX_X1 = 16, BOX_X2 = 623, TEXT_X = 32, KEY_CHARS = 19;
constexpr int DOES_X = TEXT_X + KEY_CHARS * GLYPH_W, DOES_CHARS = (BOX_X2 - 16 - DOES_X) / GLYPH_W;
constexpr int MAX_ROWS = HELP_OVERLAY_ROWS;  // with the heading's gap and the closing line: 450 pixels
enum : uint8_t { LABEL = 251, BACKGROUND = 252, TEXT = 253, ACCENT = 254, FRAME = 255 };

const char closing_line[] = "Any key closes this help.";

struct Canvas {
    uint32_t *pixels;
    int pitch;
    const uint32_t *colours;
    const HelpFont &font;
};

void fill(const Canvas &c, int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (x >= 0 && y >= 0 && x < SCREEN_WIDTH && y < SCREEN_HEIGHT)
                c.pixels[y * c.pitch + x] = c.colours[colour];
}

// n characters of text with their top-left corner at (x, y).
void write(const Canvas &c, int x, int y, const char *text, int n, uint8_t colour) {
    for (int i = 0; i < n && text[i] != 0; ++i, x += GLYPH_W) {
        unsigned char code = static_cast<unsigned char>(text[i]);
        if (code >= c.font.count)
            continue;
        const uint8_t *rows = c.font.glyphs + GLYPH_H * code;
        for (int r = 0; r < GLYPH_H; ++r)
            for (int k = 0; k < GLYPH_W; ++k)
                if ((rows[r] >> k) & 1)
                    fill(c, x + k, y + r, x + k, y + r, colour);
    }
}

// One row of the box: which text goes where.
struct Row {
    const char *key;  // nullptr: no key on this row
    int key_length;
    const char *does;
    int does_length;
    uint8_t does_colour;
    int does_x;
};

// The longest piece of text that fits `room` characters, broken at a space
// when there is one.
int piece_length(const char *text, int length, int room) {
    if (length <= room)
        return length;
    for (int n = room; n > 0; --n)
        if (text[n] == ' ')
            return n;
    return room;
}

// Lays the text out in rows, the first MAX_ROWS of them into `rows` (when
// given); the count is of all the text takes.
int layout(const char *text, Row *rows) {
    int count = 0;
    const char *line = text;
    bool heading = true;
    while (*line != 0) {
        const char *end = std::strchr(line, '\n');
        int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        const char *tab = static_cast<const char *>(std::memchr(line, '\t', length));
        const char *does = tab ? tab + 1 : line;
        int does_length = tab ? length - static_cast<int>(tab + 1 - line) : length;
        Row row{tab ? line : nullptr, tab ? static_cast<int>(tab - line) : 0, does, 0,
                heading ? ACCENT : LABEL, tab ? DOES_X : TEXT_X};
        int room = tab ? DOES_CHARS : DOES_CHARS + KEY_CHARS;
        do {
            int n = piece_length(row.does, does_length, room);
            row.does_length = n;
            if (rows != nullptr && count < MAX_ROWS)
                rows[count] = row;
            ++count;
            row = Row{nullptr, 0, row.does + n, 0, row.does_colour, row.does_x};
            does_length -= n;
            while (does_length > 0 && *row.does == ' ') {
                ++row.does;
                --does_length;
            }
        } while (does_length > 0);
        heading = false;
        line = end ? end + 1 : line + length;
    }
    return count;
}

}  // namespace

int help_overlay_rows(const char *text) { return layout(text, nullptr); }

void draw_help_overlay(uint32_t *pixels, int pitch, const uint32_t *colours, const char *text,
                       const HelpFont &font) {
    const Canvas c{pixels, pitch, colours, font};
    Row rows[MAX_ROWS];
    int count = std::min(layout(text, rows), MAX_ROWS);
    int height = (count + 3) * LINE_H;
    int top = (SCREEN_HEIGHT - height) / 2;
    fill(c, BOX_X1, top, BOX_X2, top + height, FRAME);
    fill(c, BOX_X1 + 2, top + 2, BOX_X2 - 2, top + height - 2, BACKGROUND);
    int y = top + LINE_H / 2;
    for (int i = 0; i < count; ++i, y += LINE_H) {
        const Row &row = rows[i];
        if (row.key != nullptr)
            write(c, TEXT_X, y, row.key, row.key_length, TEXT);
        write(c, row.does_x, y, row.does, row.does_length, row.does_colour);
        // Half a line between the heading, however many rows it takes, and the keys.
        if (row.does_colour == ACCENT && (i + 1 == count || rows[i + 1].does_colour != ACCENT))
            y += LINE_H / 2;
    }
    write(c, TEXT_X, y + LINE_H / 2, closing_line, sizeof closing_line - 1, ACCENT);
}
