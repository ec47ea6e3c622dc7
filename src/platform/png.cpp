// Indexed pictures as 8-bit RGB PNG files, for screenshots and the
// command-line tools. The 6-bit colour registers are widened so that 63
// becomes 255 and 0 stays 0.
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

enum { MAX_PNG_WIDTH = 4096 };

// libpng reports errors by longjmp; nothing here needs unwinding, and the
// row buffer is static so that no allocation is made per picture.
bool write_rows(png_structp png, png_infop info, FILE *out, int width, int height,
                const uint8_t *pixels, int stride, const uint8_t *palette) {
    static uint8_t row[MAX_PNG_WIDTH * 3];
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint8_t *source = pixels + static_cast<long>(y) * stride;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = widen_colour(palette[3 * source[x] + c]);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool write_png_indexed(const char *path, int width, int height, const uint8_t *pixels,
                       int stride, const uint8_t *palette) {
    if (path == nullptr || width <= 0 || height <= 0 || width > MAX_PNG_WIDTH || stride < width)
        return false;
    FILE *out = std::fopen(path, "wb");
    if (out == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr && write_rows(png, info, out, width, height, pixels, stride, palette);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    ok = std::fflush(out) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok)
        std::remove(path);
    return ok;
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
        if (write_png_indexed(name, SCREEN_WIDTH, SCREEN_HEIGHT, framebuffer, SCREEN_WIDTH,
                              registers)) {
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
