// Pictures as 8-bit RGB PNG files, for screenshots and the command-line
// tools, with text chunks that say what the picture is; and the reading
// back of those chunks. Indexed pictures take 6-bit colour registers, which
// are widened so that 63 becomes 255 and 0 stays 0. A PNG is made in a
// temporary file and put in place only when complete, as pictures are saved.
#include "platform/platform.h"
#include "platform/backend.h"

#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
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

// What a PNG holds besides its size: the rows and the text chunks.
struct PngContent {
    RowSource source;
    const PngTextEntry *text;
    int text_count;
};

ScreenshotTextSource screenshot_text_source;

// libpng's messages go into the program's own message (file_error) instead
// of standard error: a warning is dropped, an error kept as the reason.
char libpng_message[128];

[[noreturn]] void libpng_failed(png_structp png, png_const_charp message) {
    std::snprintf(libpng_message, sizeof libpng_message, "%s", message);
    png_longjmp(png, 1);
}

void libpng_warned(png_structp, png_const_charp) {}

// Why the last libpng call failed: the system's reason when it gave one.
const char *libpng_reason(const char *otherwise) {
    return errno != 0 ? std::strerror(errno) : libpng_message[0] != 0 ? libpng_message : otherwise;
}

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
                const PngContent &content) {
    static uint8_t row[MAX_PNG_SIDE * 3];
    const RowSource &source = content.source;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    set_text(png, info, content.text, content.text_count);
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

bool size_fits(int width, int height) {
    return width > 0 && height > 0 && width <= MAX_PNG_SIDE && height <= MAX_PNG_SIDE;
}

// The PNG into an open stream; the stream stays open.
bool write_png_stream(FILE *out, int width, int height, const PngContent &content) {
    if (!size_fits(width, height))
        return false;
    libpng_message[0] = 0;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, libpng_failed, libpng_warned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr && write_rows(png, info, out, width, height, content);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (std::fflush(out) != 0 || !ok) {
        note_file_error(libpng_reason("the PNG could not be made"));
        return false;
    }
    return true;
}

// The PNG as a hidden temporary file beside `path` (same folder, so that a
// rename or link puts it in place); temp receives its name. Only this file is
// ever removed when something fails; until it is published or discarded, a
// signal's discard_unfinished_writes removes it too.
bool write_png_temporary(const char *path, char temp[PATH_MAX], int width, int height,
                         const PngContent &content) {
    int fd = temporary_create(path, temp);
    if (fd < 0)
        return false;
    FILE *out = fdopen(fd, "wb");
    if (out == nullptr) {
        note_file_error(std::strerror(errno));
        close(fd);
        temporary_discard(temp);
        return false;
    }
    errno = 0;
    bool ok = write_png_stream(out, width, height, content);
    if (ok && fsync(fd) != 0) {
        note_file_error(std::strerror(errno));
        ok = false;
    }
    if (std::fclose(out) != 0 && ok) {
        note_file_error(std::strerror(errno));
        ok = false;
    }
    if (!ok)
        temporary_discard(temp);
    return ok;
}

// A device, FIFO or folder of that name is left alone: renaming over it
// would destroy it.
bool write_png(const char *path, int width, int height, const PngContent &content) {
    if (path == nullptr || path[0] == '\0' || !size_fits(width, height))
        return false;
    struct stat info;
    if (stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
        note_file_error("not a regular file");
        return false;
    }
    char temp[PATH_MAX];
    return write_png_temporary(path, temp, width, height, content) && temporary_publish(temp, path);
}

// What ORX writes is a few short chunks: a damaged or hostile PNG that
// declares huge or countless chunks is cut off before libpng allocates for
// them.
enum { READ_CHUNK_BYTES_MAX = 1 << 16, READ_CHUNKS_MAX = 256 };

// Whether every chunk up to the pixels fits in the file, however many there
// are: libpng allocates a chunk's declared length before it reads it, so a
// length far past the end of a small file is refused here first. The
// stream is left after the signature.
bool chunks_fit(FILE *in) {
    if (std::fseek(in, 0, SEEK_END) != 0)
        return false;
    long size = std::ftell(in), at = 8;
    while (at + 8 <= size) {
        uint8_t head[8];
        if (std::fseek(in, at, SEEK_SET) != 0 || std::fread(head, 1, 8, in) != 8)
            return false;
        long length = static_cast<long>(png_get_uint_32(head));
        if (length > size - at - 12)
            return false;
        if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0)
            break;
        at += length + 12;
    }
    return std::fseek(in, 8, SEEK_SET) == 0;
}

// The chunks ORX writes are each there once: a second one of a keyword
// would be read one way by one reader and another way by the next, so a
// PNG with one is refused. Returns such a keyword (its unprintable bytes
// as '?'), or nullptr.
const char *repeated_keyword(png_const_textp chunks, int n) {
    static char shown[80];
    for (int i = 0; i < n; ++i) {
        const char *key = chunks[i].key;
        if (std::strcmp(key, "Software") != 0 && std::strncmp(key, "ORX ", 4) != 0)
            continue;
        for (int j = 0; j < i; ++j)
            if (std::strcmp(key, chunks[j].key) == 0) {
                size_t k = 0;
                for (; key[k] != 0 && k + 1 < sizeof shown; ++k)
                    shown[k] = key[k] >= 0x20 && key[k] < 0x7f ? key[k] : '?';
                shown[k] = 0;
                return shown;
            }
    }
    return nullptr;
}

// A chunk whose check sum is wrong is damage, not a chunk to skip: libpng
// would drop a text chunk with a warning, and the PNG would then seem to
// lack the value.
bool read_text_chunks(png_structp png, png_infop info, FILE *in, PngTextReader take, void *context) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_chunk_malloc_max(png, READ_CHUNK_BYTES_MAX);
    png_set_chunk_cache_max(png, READ_CHUNKS_MAX);
    png_init_io(png, in);
    png_read_info(png, info);
    png_textp chunks = nullptr;
    int n = png_get_text(png, info, &chunks, nullptr);
    if (const char *twice = repeated_keyword(chunks, n)) {
        std::snprintf(libpng_message, sizeof libpng_message, "a PNG with more than one %s chunk", twice);
        return false;
    }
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
    return write_png(path, width, height, PngContent{{pixels, stride, palette}, text, text_count});
}

bool write_png_rgb(const char *path, int width, int height, const uint8_t *rgb,
                   const PngTextEntry *text, int text_count) {
    return write_png(path, width, height, PngContent{{rgb, 3L * width, nullptr}, text, text_count});
}

bool write_png_rgb_temporary(const char *path, char temp[PATH_MAX], int width, int height,
                             const uint8_t *rgb, const PngTextEntry *text, int text_count) {
    if (path == nullptr || path[0] == '\0' || !size_fits(width, height))
        return false;
    return write_png_temporary(path, temp, width, height,
                               PngContent{{rgb, 3L * width, nullptr}, text, text_count});
}

bool write_png_rgb_fd(int fd, int width, int height, const uint8_t *rgb,
                      const PngTextEntry *text, int text_count) {
    FILE *out = fdopen(dup(fd), "wb");
    if (out == nullptr) {
        note_file_error(std::strerror(errno));
        return false;
    }
    errno = 0;
    bool ok = write_png_stream(out, width, height,
                               PngContent{{rgb, 3L * width, nullptr}, text, text_count});
    return std::fclose(out) == 0 && ok;
}

// Only the chunks before the pixels are read, which is where they are
// written. A FIFO or device is refused as a file that is not a PNG.
bool read_png_text(const char *path, PngTextReader take, void *context) {
    int fd = open_regular_file(path);
    FILE *in = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (in == nullptr) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    uint8_t signature[8];
    bool ok = std::fread(signature, 1, sizeof signature, in) == sizeof signature &&
              png_sig_cmp(signature, 0, sizeof signature) == 0 && chunks_fit(in);
    libpng_message[0] = 0;
    png_structp png =
        ok ? png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, libpng_failed, libpng_warned)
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
    if (!ok)
        note_file_error(libpng_message[0] != 0 ? libpng_message : "not a PNG whose chunks fit in the file");
    return ok;
}

void set_screenshot_text_source(ScreenshotTextSource source) {
    screenshot_text_source = source;
}

// The whole picture is made first; it then takes the first free name by a
// link, which never replaces a file, so two screenshots never share a name.
bool save_screenshot(const uint8_t *framebuffer, const uint8_t *registers,
                     char *notice, int notice_size) {
    const PngTextEntry *text = nullptr;
    int text_count = screenshot_text_source ? screenshot_text_source(&text) : 0;
    char temp[PATH_MAX];
    if (!write_png_temporary("screen.png", temp, SCREEN_WIDTH, SCREEN_HEIGHT,
                             PngContent{{framebuffer, SCREEN_WIDTH, registers}, text, text_count})) {
        std::snprintf(notice, notice_size, "screenshot not saved: %s", file_error());
        return false;
    }
    bool saved = false;
    const char *why = give_created_mode(temp) ? nullptr : file_error();
    char name[32] = "";
    for (int n = 1; why == nullptr && !saved && n <= 999; ++n) {
        std::snprintf(name, sizeof name, "screen%03d.png", n);
        saved = link(temp, name) == 0;
        if (!saved && errno != EEXIST) {
            note_file_error(std::strerror(errno));
            why = file_error();
        }
    }
    temporary_discard(temp);
    if (saved)
        std::snprintf(notice, notice_size, "saved %s", name);
    else if (why != nullptr)
        std::snprintf(notice, notice_size, "screenshot not saved: %s", why);
    else
        std::snprintf(notice, notice_size,
                      "screenshot not saved: screen001.png ... screen999.png all exist");
    return saved;
}
