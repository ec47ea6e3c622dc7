// What every orxtool command shares: exit statuses and messages, the engine
// on the headless backend, argument checks, folders and file names, the
// palette option and the PNG output with the picture's parameters.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "display/colour_map.h"
#include "state/geometry.h"
#include "state/state.h"

enum { EXIT_DONE = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };
enum { DEPTH_MAX = 32000 };
// The explorer refuses to zoom from a picture whose step shows this
// resolution level or more.
enum { END_STOP_LEVEL = 19 };
extern const char end_stop_message[];

struct Command {
    const char *name;
    int (*run)(int argc, char **argv);
    const char *usage;
};

int usage_error(const char *usage, const char *problem, const char *what);
int failure(const char *problem, const char *what);
// "cannot write WHAT: <the system's reason>" (EXIT_FAILED).
int cannot_write(const char *what);
// Arguments that are well formed but would destroy a file (EXIT_USAGE).
int refusal(const char *problem, const char *what);
// Takes "--force" out of the arguments, wherever it stands; the others keep
// their order. Returns whether it was there.
bool take_force(int &argc, char **argv);
// A picture of that name already there is replaced only when forced.
int check_replace(const char *name, bool force);

// The buffers and palettes as the explorer's start-up makes them.
bool start_engine(void);
// Runs an engine or store call; a fatal end of the program is reported with
// its message (and the system's reason for a failed file call) and turns
// into false.
bool engine_call(void (*call)(const char *), const char *argument);
// Computes the picture of the current header and saves it under name, with
// a progress line on a terminal.
void compute_and_save(const char *name);

bool parse_number(const char *text, long low, long high, int16_t &value);
bool ends_with_extension(const char *name, const char *extension = ".orx");
// What the zoom dialogue's name field accepts, made into NAME.orx.
bool typed_name(const char *text, char name[NAME_SIZE]);
// Goes to the file's folder and returns its name there (nullptr: failed).
const char *enter_folder_of(char *path);
// An output path made absolute against the starting folder, so that it
// still names the same file after enter_folder_of.
bool absolute_path(const char *given, char path[PATH_MAX]);
// Through the explorer's own file calls; -1 when it cannot be read.
long file_size(const char *name);
bool read_text_file(const char *path, std::string &text);

// Whether the bytes (the first HEADER_BYTES of a file of size bytes) are
// what the explorer writes as a picture.
bool holds_a_picture(const uint8_t *bytes, long size);
// The named file (resolved as the explorer resolves names) as a picture:
// EXIT_DONE, or EXIT_FAILED after saying why not ("does not exist", "not a
// picture file").
int check_picture(const char *name);
// EXIT_DONE when writing path cannot destroy a picture: it is neither the
// picture read (device and inode, links followed) nor a file that holds a
// picture; else EXIT_USAGE after saying so. An existing path that is no
// regular file (a FIFO, a device, a folder) fails at once (EXIT_FAILED),
// before any work is done for it.
int check_png_output(const char *picture, const char *path);
// EXIT_DONE when the path names a file, else EXIT_FAILED after saying that
// it does not exist.
int check_exists(const char *path);
// The PNG goes to a path and standard output when the output is "-".
bool is_standard_output(const char *out);

// --palette N (1 ... 6) or --palette FILE; label is what the PNG says.
struct PaletteChoice {
    int number;  // 0: a file's colours, already in map
    uint8_t map[COLOUR_MAP_BYTES];
    char label[PATH_MAX];
};
void default_palette(PaletteChoice &choice);
// Takes the option's value (a file is read at once, from the current
// folder); on failure prints why and returns false.
bool parse_palette(const char *value, PaletteChoice &choice);
// The built-in palette's colours, once start_engine has built them.
void fill_palette(PaletteChoice &choice);

// An RGB picture of the picture named (in the current folder, as loaded),
// with its parameters as text chunks; path nullptr: on standard output.
bool write_picture_png(const char *path, const char *picture, const PictureHeader &header,
                       int width, int height, const std::vector<uint8_t> &rgb,
                       const char *palette_label);
