// Pictures as 8-bit RGB PNG files, for screenshots and the command-line
// tools, with text chunks that say what the picture is; and the reading
// back of those chunks. Indexed pictures take 6-bit colour registers, which
// are widened so that 63 becomes 255 and 0 stays 0.
#include "platform/platform.h"
#include "platform/backend.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

namespace {

enum { MAX_PNG_SIDE = 1 << 16 };

// Where the rows come from: indexed pixels with a 6-bit palette, or RGB
// bytes as they stand.
struct RowSource {
    const uint8_t *pixels;
    long stride;
    const uint8_t *palette;  // nullptr: pixels are RGB already
};

ScreenshotTextSource screenshot_text_source;

void set_text(png_structp png, png_infop info, const PngTextEntry *text, int count) {
    static png_text chunks[PNG_TEXT_MAX];
    int n = 0;
    for (int i = 0; i < count && n < PNG_TEXT_MAX; ++i) {
        if (text[i].keyword == nullptr || text[i].text == nullptr)
            continue;
        chunks[n] = png_text{};
        chunks[n].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[n].key = const_cast<char *>(text[i].keyword);
        chunks[n].text = const_cast<char *>(text[i].text);
        ++n;
    }
    if (n > 0)
        png_set_text(png, info, chunks, n);
}

// libpng reports errors by longjmp; nothing here needs unwinding. The row
// buffer of an indexed picture is static so that no allocation is made per
// screenshot.
bool write_rows(png_structp png, png_infop info, FILE *out, int width, int height,
                const RowSource &source, const PngTextEntry *text, int text_count) {
    static uint8_t row[MAX_PNG_SIDE * 3];
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    set_text(png, info, text, text_count);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint8_t *line = source.pixels + static_cast<long>(y) * source.stride;
        if (source.palette == nullptr) {
            png_write_row(png, line);
            continue;
        }
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = widen_colour(source.palette[3 * line[x] + c]);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

bool write_png(const char *path, int width, int height, const RowSource &source,
               const PngTextEntry *text, int text_count) {
    if (path == nullptr || width <= 0 || height <= 0 || width > MAX_PNG_SIDE || height > MAX_PNG_SIDE)
        return false;
    FILE *out = std::fopen(path, "wb");
    if (out == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr && write_rows(png, info, out, width, height, source, text, text_count);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    ok = std::fflush(out) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok)
        std::remove(path);
    return ok;
}

bool read_text_chunks(png_structp png, png_infop info, FILE *in, PngTextReader take, void *context) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, in);
    png_read_info(png, info);
    png_textp chunks = nullptr;
    int n = png_get_text(png, info, &chunks, nullptr);
    for (int i = 0; i < n; ++i)
        take(chunks[i].key, chunks[i].text, context);
    return true;
}

}  // namespace

bool write_png_indexed(const char *path, int width, int height, const uint8_t *pixels,
                       int stride, const uint8_t *palette, const PngTextEntry *text,
                       int text_count) {
    if (stride < width)
        return false;
    return write_png(path, width, height, RowSource{pixels, stride, palette}, text, text_count);
}

bool write_png_rgb(const char *path, int width, int height, const uint8_t *rgb,
                   const PngTextEntry *text, int text_count) {
    return write_png(path, width, height, RowSource{rgb, 3L * width, nullptr}, text, text_count);
}

// Only the chunks before the pixels are read, which is where they are written.
bool read_png_text(const char *path, PngTextReader take, void *context) {
    FILE *in = std::fopen(path, "rb");
    if (in == nullptr)
        return false;
    uint8_t signature[8];
    bool ok = std::fread(signature, 1, sizeof signature, in) == sizeof signature &&
              png_sig_cmp(signature, 0, sizeof signature) == 0;
    png_structp png = ok ? png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)
                         : nullptr;
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info != nullptr) {
        png_set_sig_bytes(png, sizeof signature);
        ok = read_text_chunks(png, info, in, take, context);
    } else {
        ok = false;
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    std::fclose(in);
    return ok;
}

void set_screenshot_text_source(ScreenshotTextSource source) {
    screenshot_text_source = source;
}

// The name is taken with O_EXCL before anything is written, so that two
// screenshots never share a name and no existing file is replaced.
bool save_screenshot(const uint8_t *framebuffer, const uint8_t *registers,
                     char *notice, int notice_size) {
    for (int n = 1; n <= 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "screen%03d.png", n);
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            std::snprintf(notice, notice_size, "screenshot not saved: %s: %s", name,
                          std::strerror(errno));
            return false;
        }
        close(fd);
        errno = 0;
        const PngTextEntry *text = nullptr;
        int text_count = screenshot_text_source ? screenshot_text_source(&text) : 0;
        if (write_png_indexed(name, SCREEN_WIDTH, SCREEN_HEIGHT, framebuffer, SCREEN_WIDTH,
                              registers, text, text_count)) {
            std::snprintf(notice, notice_size, "saved %s", name);
            return true;
        }
        std::snprintf(notice, notice_size, "screenshot not saved: writing %s failed%s%s", name,
                      errno != 0 ? ": " : "", errno != 0 ? std::strerror(errno) : "");
        return false;
    }
    std::snprintf(notice, notice_size,
                  "screenshot not saved: screen001.png ... screen999.png all exist");
    return false;
}
