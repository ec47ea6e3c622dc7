// Deep picture files: a fixed magic and version, a head whose length and
// CRC-32 come first, then the per-point arrays, each a zlib stream of a
// length given ahead of it. Every length is bounded before anything is
// allocated for it: the head by the largest fields can make, a stream by
// the bytes the file really has (read as it goes), its unpacked size by
// the grid and by the most zlib can unpack from that many bytes.
#include "store/deep_file.h"

#include <unistd.h>
#include <zlib.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "store/decimal_text.h"

namespace {

// Turns a DeepFile into the bytes of a deep picture and back. deep_file_encode checks the fields,
// lays out prefix and head and appends a stream for each array present; deep_file_write then
// stores the bytes. Reading goes through one Reader in file order: read_prefix, the head with its
// checksum, take_head and, for a whole read, read_points, which learns from the head's flags which
// streams follow. Both directions use head_problem, so they hold the fields to the same limits.
const uint8_t magic[8] = {'O', 'R', 'X', 'D', '\r', '\n', 0x1A, '\n'};
// read_prefix accepts this value alone, and its message spells the number out, so the two change
// together.
constexpr uint32_t VERSION = 1;
enum { PREFIX_BYTES = 8 + 4 + 4 + 4 };  // magic, version, head length, head CRC
enum : uint32_t {
    // precision, six numbers, four flags, density, offset, four texts' lengths
    HEAD_BYTES_MIN = 8 + 6 * 4 + 4 + 2 * 8 + 4 * 4,
    // With four empty texts a head is 68 bytes, so the largest is 68 + 3 * 262144 + 255 = 786755.
    HEAD_BYTES_MAX = HEAD_BYTES_MIN + 3 * DEEP_FILE_DECIMAL_MAX + DEEP_FILE_NAME_MAX,
};
// The arrays are the host's own bytes: little-endian, IEEE floats.
static_assert(std::endian::native == std::endian::little);
// deflate packs at most 1032 bytes into one; a stream claiming more is damaged.
constexpr uint64_t INFLATE_RATIO_MAX = 1100, INFLATE_SLACK = 4096;
// Reader::read grows its buffer by at most this much ahead of each read, so a false length costs
// no more than 1 MiB beyond what the file delivers.
constexpr uint64_t READ_CHUNK = 1 << 20;

// ---- bytes -----------------------------------------------------------------------

void put_u32(std::string &out, uint32_t v) {
    // The low byte goes first, as get_u32 expects: 258 is written as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put_u64(std::string &out, uint64_t v) {
    // The low half goes first; Bytes::real and the precision in take_head put the halves together
    // in that order.
    put_u32(out, static_cast<uint32_t>(v));
    put_u32(out, static_cast<uint32_t>(v >> 32));
}

void put_double(std::string &out, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put_u64(out, bits);
}

void put_text(std::string &out, const std::string &text) {
    // The text follows its length with no terminator, so Bytes::text depends on this count to find
    // the next field.
    put_u32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

uint32_t get_u32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A cursor over the head's bytes that never reads past them.
struct Bytes {
    const uint8_t *at, *end;
    bool short_ = false;

    const uint8_t *take(size_t n) {
        // n is compared with what is left instead of moving the pointer first, which could pass
        // the end. Once short_ is set each later take fails too, so take_head can read a run of
        // fields and test the outcome once.
        if (short_ || static_cast<size_t>(end - at) < n) {
            short_ = true;
            return nullptr;
        }
        const uint8_t *p = at;
        at += n;
        return p;
    }
    uint32_t u32() {
        const uint8_t *p = take(4);
        return p != nullptr ? get_u32(p) : 0;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    double real() {
        // The two initialisers run from left to right, so the low half is taken first.
        uint64_t low = u32(), high = u32();
        uint64_t bits = low | high << 32;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    bool text(std::string &out, uint32_t max) {
        // If the length itself was cut off, u32 gives 0, and take(0) still fails because short_
        // stays set.
        uint32_t n = u32();
        if (n > max)
            return false;
        const uint8_t *p = take(n);
        if (p == nullptr)
            return false;
        out.assign(reinterpret_cast<const char *>(p), n);
        return true;
    }
};

// ---- the fields ------------------------------------------------------------------

// The square within the bounds of every deep square (store/deep_limits.h),
// on its text, and its points at least DEEP_SPACING_SMALLEST apart, as the
// renderer takes them (deep_grid_problem). A NUL inside a text would hide the
// rest of it from the text checks.
const char *square_problem(const DeepFile &f) {
    for (const std::string *text : {&f.re, &f.im, &f.span})
        if (text->find('\0') != std::string::npos)
            return "its numbers are not decimal texts";
    if (const char *problem = deep_square_problem(f.re.c_str(), f.im.c_str(), f.span.c_str()))
        return problem;
    // For 401 points a side the span must be at least 400e-100000, one spacing for each of the 400
    // gaps.
    return deep_grid_problem(f.span.c_str(), f.size);
}

bool plain_file_name(const std::string &name) {
    if (name.empty() || name == "." || name == ".." || name.size() > DEEP_FILE_NAME_MAX)
        return false;
    // read_deep_chain opens this name and deep_chain_text shows it, so separators and control
    // bytes are refused. The cast keeps bytes from 0x80 up from counting as negative, so UTF-8
    // names pass.
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool in_range(long v, long low, long high) { return v >= low && v <= high; }

// The first field that is not what a deep picture can hold, or nullptr.
const char *head_problem(const DeepFile &f) {
    // Text lengths and size are settled before square_problem, which walks the texts whole and
    // derives the number of gaps from the size.
    if (f.re.size() > DEEP_FILE_DECIMAL_MAX || f.im.size() > DEEP_FILE_DECIMAL_MAX ||
        f.span.size() > DEEP_FILE_DECIMAL_MAX)
        return "its numbers are longer than 262144 characters";
    if (!in_range(f.size, DEEP_FILE_SIZE_MIN, DEEP_FILE_SIZE_MAX))
        return "its size is not 2 ... 10000 points";
    if (const char *problem = square_problem(f))
        return problem;
    if (!in_range(f.precision, DEEP_FILE_PRECISION_MIN, DEEP_FILE_PRECISION_MAX))
        return "its precision is not 64 ... 524288 bits";
    if (!in_range(f.depth, 1, DEEP_DEPTH_MAX))
        return "its depth is not 1 ... 10000000";
    if (!in_range(f.palette, 1, DEEP_FILE_PALETTE_MAX))
        return "its palette is not 1 ... 6";
    if (!(std::isfinite(f.density) && f.density > 0 && f.density <= DEEP_FILE_DENSITY_MAX) ||
        !(std::isfinite(f.offset) && std::fabs(f.offset) <= DEEP_FILE_OFFSET_MAX))
        return "its smooth colouring is not a density above 0 and at most 1e6 and an offset of -1e9 ... 1e9";
    // Without a parent all three origin fields must be 0, so an empty name is the one sign that
    // there is none.
    if (f.parent.empty())
        return f.origin_x == 0 && f.origin_y == 0 && f.origin_size == 0
                   ? nullptr
                   : "it has a square in a parent but no parent";
    if (!plain_file_name(f.parent))
        return "its parent is not a plain file name";
    // The parent is not opened here, so its square is held to the largest size a picture may have.
    // With that at 10000, an origin of 9900, 20 allows a side of at most 100. Subtracting from the
    // limit avoids a sum that could overflow.
    if (f.origin_x < 0 || f.origin_y < 0 || f.origin_size < 1 ||
        f.origin_size > DEEP_FILE_SIZE_MAX - (f.origin_x > f.origin_y ? f.origin_x : f.origin_y))
        return "its square in the parent is not one";
    return nullptr;
}

// ---- writing ---------------------------------------------------------------------

std::string head_bytes(const DeepFile &f) {
    std::string head;
    // The order and widths of these fields are the file's layout; take_head reads them in the same
    // sequence, so a change here needs the same change there and a new VERSION.
    put_u64(head, static_cast<uint64_t>(f.precision));
    for (int32_t v : {f.size, f.depth, f.origin_x, f.origin_y, f.origin_size, f.palette})
        put_u32(head, static_cast<uint32_t>(v));
    head += static_cast<char>(f.smooth ? 1 : 0);
    // This flag and the next come from the arrays themselves, so they agree with the streams
    // deep_file_encode appends. The first flag is the chosen colouring and says nothing about
    // which arrays exist.
    head += static_cast<char>(f.smooth_values.empty() ? 0 : 1);
    head += static_cast<char>(f.unsettled.empty() ? 0 : 1);
    // The fourth byte is unused, and take_head refuses a file where it is not 0.
    head += '\0';
    put_double(head, f.density);
    put_double(head, f.offset);
    for (const std::string *s : {&f.re, &f.im, &f.span, &f.parent})
        put_text(head, *s);
    return head;
}

template <typename T>
bool put_stream(std::string &out, const std::vector<T> &values, std::string &error) {
    uLong raw = static_cast<uLong>(values.size() * sizeof(T));
    // compressBound gives the worst case, so data that does not shrink still fits. compress2 takes
    // packed as the room available and returns the real length in it, which has to fit the
    // four-byte length field.
    uLongf packed = compressBound(raw);
    std::string stream(packed, '\0');
    if (compress2(reinterpret_cast<Bytef *>(stream.data()), &packed,
                  reinterpret_cast<const Bytef *>(values.data()), raw, Z_DEFAULT_COMPRESSION) != Z_OK ||
        packed > UINT32_MAX) {
        error = "the points could not be compressed";
        return false;
    }
    put_u32(out, static_cast<uint32_t>(packed));
    out.append(stream.data(), packed);
    return true;
}

}  // namespace

bool deep_file_encode(const DeepFile &f, std::string &out, std::string &error) {
    const char *problem = head_problem(f);
    // This runs even when the head was refused, so a negative size must do no harm: its huge
    // unsigned value is multiplied by 0.
    size_t points = static_cast<size_t>(f.size) * static_cast<size_t>(f.size > 0 ? f.size : 0);
    if (problem == nullptr && f.counts.size() != points)
        problem = "it has not one count for every point";
    if (problem == nullptr && ((!f.smooth_values.empty() && f.smooth_values.size() != points) ||
                               (!f.unsettled.empty() && f.unsettled.size() != points)))
        problem = "its smooth values or flags are not one for every point";
    if (problem != nullptr) {
        error = std::string("not a deep picture: ") + problem;
        return false;
    }
    std::string head = head_bytes(f);
    out.assign(reinterpret_cast<const char *>(magic), sizeof magic);
    put_u32(out, VERSION);
    put_u32(out, static_cast<uint32_t>(head.size()));
    // The checksum covers the head alone; each zlib stream carries a check of its own.
    put_u32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(head.data()),
                                             static_cast<uInt>(head.size()))));
    out += head;
    // Counts, smooth values, flags: read_points expects this order. A failure leaves out partly
    // filled, so its content counts only when the result is true.
    return put_stream(out, f.counts, error) &&
           (f.smooth_values.empty() || put_stream(out, f.smooth_values, error)) &&
           (f.unsettled.empty() || put_stream(out, f.unsettled, error));
}

namespace {

bool write_in_folder(const char *name, const std::string &bytes) {
    PlatformFile *file = file_create(name);
    if (file == nullptr)
        return false;
    if (!file_write(file, bytes.data(), static_cast<long>(bytes.size()))) {
        file_discard(file);
        return false;
    }
    return file_commit(file);
}

bool write_path(const char *path, const std::string &bytes) {
    char temp[PATH_MAX];
    int fd = temporary_create(path, temp);
    if (fd < 0)
        return false;
    bool ok = true;
    // write may take fewer bytes than it was given, so the loop goes on from done; a result of 0
    // or less ends it as a failure.
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    // The data is flushed before the temporary file takes the target's name, so that a crash does
    // not leave that name on a file with missing content.
    ok = ok && fsync(fd) == 0;
    // close stands first so that it runs even after a failed step; its own error also counts, as
    // it can report a failed write.
    ok = close(fd) == 0 && ok;
    if (ok && temporary_publish(temp, path))
        return true;
    temporary_discard(temp);
    return false;
}

// ---- reading ---------------------------------------------------------------------

struct Reader {
    // Borrows the name, the open file and the caller's error string; read_file closes the file.
    // Each read moves the one file position on, so the parts have to be read in the order they
    // were written.
    const char *name;
    PlatformFile *file;
    std::string &error;
    bool smooth_values = false, unsettled = false;  // the arrays the head announces

    // Returns false so that a check can be written as condition || r.fail(...) and returned
    // directly.
    bool fail(const std::string &problem) {
        error = std::string(name) + " is a damaged deep picture: " + problem;
        return false;
    }
    // Exactly n bytes, or false; memory grows only with the bytes really read.
    bool read(std::string &out, uint64_t n) {
        out.clear();
        while (out.size() < n) {
            size_t chunk = static_cast<size_t>(n - out.size() < READ_CHUNK ? n - out.size() : READ_CHUNK);
            size_t had = out.size();
            out.resize(had + chunk);
            long got = file_read(file, out.data() + had, static_cast<long>(chunk));
            if (got < static_cast<long>(chunk)) {
                // The bytes that did arrive are kept, and read_prefix uses their number to tell a
                // file too short for the magic from one that ends later.
                out.resize(had + static_cast<size_t>(got > 0 ? got : 0));
                return false;
            }
        }
        return true;
    }
};

bool read_prefix(Reader &r, uint32_t &length, uint32_t &crc) {
    std::string prefix;
    bool whole = r.read(prefix, PREFIX_BYTES);
    // The magic is judged before completeness: 5 bytes are too short, 10 bytes with the right
    // magic end inside the head, and 10 others do not begin as a deep picture.
    if (prefix.size() < sizeof magic || std::memcmp(prefix.data(), magic, sizeof magic) != 0)
        return r.fail(prefix.size() < sizeof magic ? "it is too short" : "it does not begin as one does");
    if (!whole)
        return r.fail("it ends inside its head");
    const auto *p = reinterpret_cast<const uint8_t *>(prefix.data());
    // The version comes before the length and checksum, since another version may lay out what
    // follows differently.
    if (get_u32(p + 8) != VERSION)
        return r.fail("it is of version " + std::to_string(get_u32(p + 8)) + ", this program reads version 1");
    length = get_u32(p + 12);
    crc = get_u32(p + 16);
    return (length >= HEAD_BYTES_MIN && length <= HEAD_BYTES_MAX) ||
           r.fail("its head has an impossible length");
}

bool take_head(Reader &r, const std::string &head, DeepFile &f) {
    Bytes b{reinterpret_cast<const uint8_t *>(head.data()),
            reinterpret_cast<const uint8_t *>(head.data()) + head.size()};
    uint64_t precision = b.u32();
    precision |= static_cast<uint64_t>(b.u32()) << 32;
    // A value too large for long becomes -1, which head_problem then refuses as out of range.
    f.precision = precision > static_cast<uint64_t>(LONG_MAX) ? -1 : static_cast<long>(precision);
    for (int32_t *v : {&f.size, &f.depth, &f.origin_x, &f.origin_y, &f.origin_size, &f.palette})
        *v = b.i32();
    const uint8_t *flags = b.take(4);
    f.density = b.real();
    f.offset = b.real();
    bool texts = b.text(f.re, DEEP_FILE_DECIMAL_MAX) && b.text(f.im, DEEP_FILE_DECIMAL_MAX) &&
                 b.text(f.span, DEEP_FILE_DECIMAL_MAX) && b.text(f.parent, DEEP_FILE_NAME_MAX);
    // flags is tested for null before it is indexed, and bytes left over after the last text are
    // refused as well as missing ones.
    if (flags == nullptr || !texts || b.at != b.end || flags[0] > 1 || flags[1] > 1 || flags[2] > 1 ||
        flags[3] != 0)
        return r.fail("its head is not laid out as one is");
    f.smooth = flags[0] == 1;
    r.smooth_values = flags[1] == 1;
    r.unsettled = flags[2] == 1;
    const char *problem = head_problem(f);
    return problem == nullptr || r.fail(problem);
}

bool read_head(Reader &r, DeepFile &f) {
    uint32_t length = 0, crc = 0;
    if (!read_prefix(r, length, crc))
        return false;
    std::string head;
    if (!r.read(head, length))
        return r.fail("it ends inside its head");
    // The checksum is compared before any field is taken, so a changed byte is reported as damage
    // and not as some odd field value.
    if (crc32(0, reinterpret_cast<const Bytef *>(head.data()), length) != crc)
        return r.fail("its head does not match its checksum");
    return take_head(r, head, f);
}

// The next stream unpacked into values, exactly `points` of them.
template <typename T>
bool read_stream(Reader &r, uint64_t points, std::vector<T> &values, const char *what) {
    std::string length;
    if (!r.read(length, 4))
        return r.fail(std::string("it ends before its ") + what);
    uint32_t packed = get_u32(reinterpret_cast<const uint8_t *>(length.data()));
    uint64_t bytes = points * sizeof(T);
    // The product is computed in 64 bits, so no packed length overflows it. For 401 x 401 counts,
    // 643204 bytes, a stream of 581 bytes is refused (581 * 1100 + 4096 = 643196) and one of 582
    // goes on.
    if (packed == 0 || bytes > packed * INFLATE_RATIO_MAX + INFLATE_SLACK)
        return r.fail(std::string("its ") + what + " have an impossible length");
    std::string stream;
    if (!r.read(stream, packed))
        return r.fail(std::string("it ends inside its ") + what);
    // The full array is allocated after the packed bytes have all arrived, so a file cut short
    // fails before this memory is taken.
    values.assign(points, T{});
    uLongf out = static_cast<uLongf>(bytes);
    uLong in = packed;
    // uncompress2 sets out to the bytes produced and in to the bytes consumed. Comparing both
    // refuses a stream that unpacks to too few values and one followed by stray bytes inside its
    // stated length.
    if (uncompress2(reinterpret_cast<Bytef *>(values.data()), &out,
                    reinterpret_cast<const Bytef *>(stream.data()), &in) != Z_OK ||
        out != bytes || in != packed)
        return r.fail(std::string("its ") + what + " do not unpack to one for every point");
    return true;
}

bool read_points(Reader &r, DeepFile &f) {
    uint64_t points = static_cast<uint64_t>(f.size) * static_cast<uint64_t>(f.size);
    if (!read_stream(r, points, f.counts, "counts"))
        return false;
    // depth is at most 10000000 by now, so depth + 1 cannot overflow.
    for (int32_t count : f.counts)
        if (count < 1 || count > f.depth + 1)
            return r.fail("a count is not 1 ... its depth + 1");
    if (r.smooth_values && !read_stream(r, points, f.smooth_values, "smooth values"))
        return false;
    // Where the head announced no smooth values the vector is still empty and this loop does
    // nothing; the flags below work the same way.
    for (float v : f.smooth_values)
        if (!std::isfinite(v) || v < 0)
            return r.fail("a smooth value is not a number of 0 or more");
    if (r.unsettled && !read_stream(r, points, f.unsettled, "unsettled flags"))
        return false;
    for (uint8_t v : f.unsettled)
        if (v > 1)
            return r.fail("a point's flag is neither 0 nor 1");
    char extra;
    // Exactly 0 bytes, the end of the file, is the one result that passes.
    return file_read(r.file, &extra, 1) == 0 || r.fail("it goes on after its last points");
}

enum ReadPart { HEAD_ONLY, WHOLE };

bool read_file(const char *name, DeepFile &file, std::string &error, ReadPart part) {
    // A slash anywhere in the name makes it a path; deep_file_write decides the same way, so a
    // name written is looked up by the same rule.
    bool in_folder = std::strchr(name, '/') == nullptr;
    PlatformFile *opened = in_folder ? file_open_read(name) : file_open_path(name);
    if (opened == nullptr) {
        bool exists = in_folder ? file_exists(name) : access(name, F_OK) == 0;
        error = exists ? std::string("cannot open ") + name + ": " + file_error()
                                  : std::string(name) + " does not exist";
        return false;
    }
    // Everything is read into a local and moved out on success, so a failed read leaves the
    // caller's DeepFile as it was. After HEAD_ONLY the arrays are empty even if the head announces
    // them.
    DeepFile read;
    Reader r{name, opened, error};
    bool ok = read_head(r, read) && (part == HEAD_ONLY || read_points(r, read));
    file_close(opened);
    if (ok)
        file = std::move(read);
    return ok;
}

}  // namespace

bool deep_file_write(const char *name, const DeepFile &file, std::string &error) {
    std::string bytes;
    // The whole picture is built in memory first, so a refused one leaves an existing file of that
    // name alone.
    if (!deep_file_encode(file, bytes, error))
        return false;
    bool in_folder = std::strchr(name, '/') == nullptr;
    if ((in_folder ? write_in_folder(name, bytes) : write_path(name, bytes)))
        return true;
    error = std::string("cannot write ") + name + ": " + file_error();
    return false;
}

bool deep_file_read(const char *name, DeepFile &file, std::string &error) {
    return read_file(name, file, error, WHOLE);
}

bool deep_file_read_head(const char *name, DeepFile &file, std::string &error) {
    return read_file(name, file, error, HEAD_ONLY);
}

bool begins_as_deep_file(const uint8_t *bytes, long n) {
    // The length is tested first so that memcmp stays within the n bytes given; 7 bytes give
    // false.
    return n >= static_cast<long>(sizeof magic) && std::memcmp(bytes, magic, sizeof magic) == 0;
}

bool is_deep_file_name(const char *name) {
    size_t n = std::strlen(name);
    if (n < 5)
        return false;
    const char *end = name + n - 5, *ext = ".orxd";
    // Letters are folded by hand for ASCII, so the result does not depend on the locale; the bare
    // name ".orxd" also counts.
    for (int i = 0; i < 5; ++i)
        if ((end[i] >= 'A' && end[i] <= 'Z' ? end[i] - 'A' + 'a' : end[i]) != ext[i])
            return false;
    return true;
}
