// libFuzzer target: any bytes as a picture file, through every road that
// reads one: the file menu's header read and info box, LOAD, the cursor
// readout over every cell, TRACE ORIGIN's parent load, the chain of parents
// behind a trail or movie, and orxtool's info and png; the same bytes as a
// PNG through info's reading of its parameters, at --from's, deep --from's
// and movie --resume's, and as a deep picture that an output would replace;
// as a deep picture file (its head, the whole of it, its chain, orxtool's
// info, png and deep --from); and as the text of a colour map file, of
// user-dirs.dirs and of a decimal or whole number.
// Runs in a fresh folder in memory (/dev/shm, else /tmp), so corpus folders
// are given with absolute paths. A damaged file may end the program the way
// the program ends (a fatal message, caught here as the headless backend's
// exit); it must never crash, leak, read out of bounds or wait.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "deep/decimal.h"
#include "deep/mpfr_value.h"
#include "display/colour_map.h"
#include "display/palette.h"
#include "display/panel.h"
#include "display/text.h"
#include "frame/frame.h"
#include "state/state.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "store/chain.h"
#include "store/decimal_text.h"
#include "store/deep_chain.h"
#include "store/deep_file.h"
#include "store/deep_limits.h"
#include "store/extended_text.h"
#include "store/picture_file.h"
#include "store/pool.h"
#include "ui/crosshair.h"
#include "../../tools/orxtool/orxtool.h"

namespace {

const char picture_name[] = "fuzz.orx";
const char png_name[] = "fuzz.png";
const char deep_name[] = "fuzz.orxd";
const char *work_folder;

// What the roads of at --from and movie --resume need: a picture of that
// name already there (at --from checks everything and then refuses to
// replace it), the overview for the movie and its folder of frames.
const char at_name[] = "kid.orx";
const char frame_one[] = "film/frame00001.png", frame_two[] = "film/frame00002.png";

void remove_work_folder(void) {
    for (const char *name : {picture_name, png_name, deep_name, at_name, "all.orx", frame_one, frame_two})
        unlink(name);
    rmdir("film");
    rmdir("folder.png");
    rmdir(work_folder);
}

// The program as start-up leaves it, on the headless backend; fatal key
// waits are answered at once.
void open_headless_program(void) {
    headless_reset();
    headless_set_default_key(13);
    platform_open_screen(0);
}

void write_input(const char *name, const uint8_t *data, size_t size) {
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        std::abort();
    for (size_t done = 0; done < size;) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += static_cast<size_t>(n);
    }
    close(fd);
}

// Writes the input as deep_name with its head's CRC-32 (bytes 16 ... 19, of
// the head whose length bytes 12 ... 15 give) made to match; false when the
// input holds no whole head.
bool seal_deep_head(const uint8_t *data, size_t size) {
    if (size < 20)
        return false;
    uint32_t length = data[12] | data[13] << 8 | data[14] << 16 | static_cast<uint32_t>(data[15]) << 24;
    if (length > size - 20)
        return false;
    std::vector<uint8_t> bytes(data, data + size);
    uLong crc = crc32(0, &bytes[20], length);
    for (int i = 0; i < 4; ++i)
        bytes[16 + i] = static_cast<uint8_t>(crc >> (8 * i));
    write_input(deep_name, bytes.data(), bytes.size());
    return true;
}

// Runs one road of the program; its end through platform_exit is expected.
template <typename Road>
void run_road(Road road) {
    try {
        road();
    } catch (const HeadlessExit &) {
    }
}

// The readout's look-up at one point of every cell, the point inside the
// cell taken from the input so that computed records are read at every
// offset. One whole cursor move shows the count; the crosshair's drawing
// does not depend on the file and is not repeated.
void read_out_every_cell(const uint8_t *data, size_t size) {
    crosshair_reset(work_cursor);
    crosshair_move(work_cursor, static_cast<int16_t>(size % 400), 200);
    crosshair_erase(work_cursor);
    int16_t count;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            uint8_t pick = size > 0 ? data[(40 * i + j) % size] : 0;
            stored_count(static_cast<int16_t>(10 * i + pick % 10),
                         static_cast<int16_t>(10 * j + pick / 10 % 10), &count);
        }
}

// The command takes its arguments as its own, writable, as from main.
void run_orxtool(std::initializer_list<const char *> arguments) {
    std::vector<std::string> words = {"orxtool"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    orxtool_main(static_cast<int>(words.size()), argv.data());
}

}  // namespace

// png's output is a folder: the command checks the file and then finds it
// cannot write there before any pixel is made (LOAD is its own road above),
// so no work that does not depend on the file is done for every input. info's
// lines go to a full device.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    static char folder[] = "/dev/shm/orx-fuzz-XXXXXX";
    static char fallback[] = "/tmp/orx-fuzz-XXXXXX";
    if (mkdtemp(folder) != nullptr)
        work_folder = folder;
    else if (mkdtemp(fallback) != nullptr)
        work_folder = fallback;
    if (work_folder == nullptr || chdir(work_folder) != 0 || mkdir("folder.png", 0755) != 0)
        std::abort();
    std::atexit(remove_work_folder);
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0 || dup2(full, STDOUT_FILENO) < 0)
        std::abort();
    close(full);
    open_headless_program();
    load_font();
    build_palettes();
    allocate_buffers();
    point_line_save_buffers();
    clear_cell_index();
    run_orxtool({"new"});
    if (link("all.orx", at_name) != 0 || mkdir("film", 0755) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    write_input(picture_name, data, size);
    open_headless_program();
    run_road([] {
        if (read_picture_header(picture_name) == 0)
            show_picture_info(picture_name);
    });
    run_road([&] {
        load_picture(picture_name);
        read_out_every_cell(data, size);
    });
    run_road([] { load_parent_picture(picture_name); });
    run_road([] {
        static PictureChain chain;
        read_chain(picture_name, chain);
    });
    run_orxtool({"info", picture_name});
    run_orxtool({"png", picture_name, "folder.png"});
    write_input(png_name, data, size);
    run_orxtool({"info", png_name});
    run_orxtool({"at", "--from", png_name, at_name});
    // As the parent of a deep square: its deep chunks are read and the child
    // square is worked out in MPFR; the output, a folder, then stops the
    // command before any point is computed.
    run_orxtool({"deep", "--from", png_name, "0", "0", "1", "1", "folder.png"});
    // The first frame as the bytes; the second, made by the first run, is
    // kept by the later ones, so that the road costs little beside the
    // reading.
    write_input(frame_one, data, size);
    run_orxtool({"movie", "all.orx", "film", "--frames", "2", "--size", "2", "--resume", "--no-video"});
    // As the output of a deep picture: its chunks say whether it is a deep
    // PNG, refused without --force; any other file is then refused as the
    // counts' file too, so that no work is done either way.
    run_orxtool({"deep", "0", "0", "1e-3", "100", png_name, "--size", "2", "--counts", png_name});

    // As a deep picture file: its head alone (the file menu, the chain
    // walker) and the whole of it.
    write_input(deep_name, data, size);
    DeepFile deep;
    std::string error;
    deep_file_read_head(deep_name, deep, error);
    deep_file_read(deep_name, deep, error);
    static DeepChain chain;
    read_deep_chain(deep_name, chain);
    // The same bytes with the head's checksum made right, so that the
    // fields behind it are reached by more than a lucky guess.
    if (seal_deep_head(data, size)) {
        deep_file_read(deep_name, deep, error);
        read_deep_chain(deep_name, chain);
    }
    // orxtool's readings of it; the outputs, a folder, stop png and deep
    // before any point is coloured or computed.
    run_orxtool({"info", deep_name});
    run_orxtool({"png", deep_name, "folder.png"});
    run_orxtool({"deep", "--from", deep_name, "0", "0", "1", "1", "folder.png"});

    const std::string text(reinterpret_cast<const char *>(data), size);
    // As a number typed or read from a chunk: the decimal's form and the
    // deep square's bounds on it, then the MPFR reading they let through,
    // and the whole-number reader.
    DecimalForm form;
    decimal_form(text.c_str(), form);
    if (deep_square_problem(text.c_str(), text.c_str(), "1e-10") == nullptr) {
        Mpfr value(128);
        decimal_to_mpfr(text.c_str(), value);
    }
    long whole;
    long_from_decimal(text.c_str(), -100, 100, whole);
    uint8_t map[COLOUR_MAP_BYTES];
    parse_colour_map(text, map, error);
    char folder[PATH_MAX];
    pictures_folder_from_text(text, "/home/fuzz", folder, sizeof folder);
    return 0;
}
