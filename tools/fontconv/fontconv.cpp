// fontconv: turns an 8 x 16 console font (PSF1 or PSF2 with a Unicode table)
// into ORX's orx.fnt: 255 glyphs of 16 bytes, one byte a pixel row, bit 0
// the LEFTMOST pixel (console fonts keep the leftmost pixel in bit 7).
//
// The shipped data/orx.fnt was made with:
//   zcat /usr/share/consolefonts/Lat15-Terminus16.psf.gz > /tmp/ter16.psf
//   build/<folder>/fontconv /tmp/ter16.psf data/orx.fnt
//
// Codes 32 ... 126 take the glyphs of those ASCII code points and 160 ... 254
// those of the Latin-1 code points of the same value; every other code
// (controls, 127 ... 159) is blank. The input is read uncompressed.
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

enum { GLYPHS_OUT = 255, GLYPH_ROWS = 16, OUT_BYTES = GLYPHS_OUT * GLYPH_ROWS };
enum { MAX_INPUT = 1 << 20, NO_GLYPH = -1 };

uint8_t input[MAX_INPUT];
long input_size;
uint8_t output[OUT_BYTES];

// Where the parsed font lies in input[].
long glyph_offset;    // first glyph's bitmap
long glyph_count;
long glyph_bytes;     // bytes per glyph (one per row at width 8)
long table_offset;    // the Unicode table
bool psf2;

// Which glyph shows each code point that orx.fnt needs (0 ... 255).
long glyph_of[256];

bool read_input(const char *path) {
    FILE *file = std::fopen(path, "rb");
    if (!file) {
        std::perror(path);
        return false;
    }
    input_size = static_cast<long>(std::fread(input, 1, MAX_INPUT, file));
    bool too_long = std::fgetc(file) != EOF;
    std::fclose(file);
    if (too_long)
        std::fprintf(stderr, "%s: larger than %d bytes\n", path, MAX_INPUT);
    return !too_long;
}

uint32_t little_endian(long at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | input[at + i];
    return value;
}

bool parse_psf1(void) {
    uint8_t mode = input[2];
    glyph_bytes = input[3];
    glyph_count = (mode & 1) ? 512 : 256;
    glyph_offset = 4;
    if (!(mode & 2)) {
        std::fprintf(stderr, "PSF1 font without a Unicode table\n");
        return false;
    }
    return true;
}

bool parse_psf2(void) {
    if (input_size < 32)
        return false;
    uint32_t header_size = little_endian(8, 4);
    uint32_t flags = little_endian(12, 4);
    glyph_count = little_endian(16, 4);
    glyph_bytes = little_endian(20, 4);
    uint32_t height = little_endian(24, 4);
    uint32_t width = little_endian(28, 4);
    glyph_offset = header_size;
    if (width != 8 || height != GLYPH_ROWS) {
        std::fprintf(stderr, "PSF2 font is %u x %u, not 8 x 16\n", width, height);
        return false;
    }
    if (!(flags & 1)) {
        std::fprintf(stderr, "PSF2 font without a Unicode table\n");
        return false;
    }
    return true;
}

bool parse_header(void) {
    if (input_size >= 4 && input[0] == 0x36 && input[1] == 0x04) {
        psf2 = false;
        if (!parse_psf1())
            return false;
    } else if (input_size >= 4 && input[0] == 0x72 && input[1] == 0xb5 &&
               input[2] == 0x4a && input[3] == 0x86) {
        psf2 = true;
        if (!parse_psf2())
            return false;
    } else {
        std::fprintf(stderr, "not a PSF1 or PSF2 font (is it still compressed?)\n");
        return false;
    }
    if (glyph_bytes != GLYPH_ROWS) {
        std::fprintf(stderr, "glyphs of %ld bytes, not 8 x 16\n", glyph_bytes);
        return false;
    }
    table_offset = glyph_offset + glyph_count * glyph_bytes;
    if (table_offset > input_size) {
        std::fprintf(stderr, "font file is cut short\n");
        return false;
    }
    return true;
}

void note_code_point(uint32_t code_point, long glyph) {
    if (code_point < 256 && glyph_of[code_point] == NO_GLYPH)
        glyph_of[code_point] = glyph;
}

// PSF1 table: 16-bit code points per glyph; 0xFFFE starts the multi-point
// sequences (skipped), 0xFFFF ends the glyph's entry.
bool read_psf1_table(void) {
    long at = table_offset;
    for (long glyph = 0; glyph < glyph_count; ++glyph) {
        bool in_sequence = false;
        for (;;) {
            if (at + 2 > input_size)
                return false;
            uint32_t value = little_endian(at, 2);
            at += 2;
            if (value == 0xFFFF)
                break;
            if (value == 0xFFFE)
                in_sequence = true;
            else if (!in_sequence)
                note_code_point(value, glyph);
        }
    }
    return true;
}

// One UTF-8 character at input[at]; returns its length (0 when malformed).
int decode_utf8(long at, uint32_t *code_point) {
    uint8_t lead = input[at];
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3
               : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + length > input_size)
        return 0;
    uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        value = value << 6 | (input[at + i] & 0x3F);
    *code_point = value;
    return length;
}

// PSF2 table: UTF-8 per glyph; 0xFE starts the sequences, 0xFF ends the entry.
bool read_psf2_table(void) {
    long at = table_offset;
    for (long glyph = 0; glyph < glyph_count; ++glyph) {
        bool in_sequence = false;
        for (;;) {
            if (at >= input_size)
                return false;
            uint8_t byte = input[at];
            if (byte == 0xFF) {
                ++at;
                break;
            }
            if (byte == 0xFE) {
                in_sequence = true;
                ++at;
                continue;
            }
            uint32_t code_point = 0;
            int length = decode_utf8(at, &code_point);
            if (length == 0)
                return false;
            at += length;
            if (!in_sequence)
                note_code_point(code_point, glyph);
        }
    }
    return true;
}

uint8_t mirrored(uint8_t row) {
    uint8_t out = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (row & (1u << bit))
            out |= static_cast<uint8_t>(1u << (7 - bit));
    return out;
}

bool shown_code(int code) {
    return (code >= 32 && code <= 126) || (code >= 160 && code <= 254);
}

// Returns how many of the ASCII glyphs 32 ... 126 the font lacked.
int build_output(void) {
    int missing_ascii = 0;
    std::memset(output, 0, sizeof output);
    for (int code = 0; code < GLYPHS_OUT; ++code) {
        if (!shown_code(code))
            continue;
        long glyph = glyph_of[code];
        if (glyph == NO_GLYPH) {
            missing_ascii += code <= 126;
            continue;
        }
        const uint8_t *rows = input + glyph_offset + glyph * glyph_bytes;
        for (int r = 0; r < GLYPH_ROWS; ++r)
            output[code * GLYPH_ROWS + r] = mirrored(rows[r]);
    }
    return missing_ascii;
}

bool write_output(const char *path) {
    FILE *file = std::fopen(path, "wb");
    if (!file) {
        std::perror(path);
        return false;
    }
    bool written = std::fwrite(output, 1, OUT_BYTES, file) == OUT_BYTES;
    written = std::fclose(file) == 0 && written;
    if (!written)
        std::fprintf(stderr, "%s: could not be written\n", path);
    return written;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontconv FONT.psf OUTPUT.fnt\n");
        return 2;
    }
    for (long &glyph : glyph_of)
        glyph = NO_GLYPH;
    if (!read_input(argv[1]) || !parse_header())
        return 1;
    if (!(psf2 ? read_psf2_table() : read_psf1_table())) {
        std::fprintf(stderr, "%s: the Unicode table is cut short or malformed\n", argv[1]);
        return 1;
    }
    int missing = build_output();
    if (missing > 0) {
        std::fprintf(stderr, "%s: %d ASCII characters have no glyph\n", argv[1], missing);
        return 1;
    }
    return write_output(argv[2]) ? 0 : 1;
}
