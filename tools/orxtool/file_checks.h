// Which files a command may read as pictures and which it may write: a
// picture is judged by what it holds, an output by the file its path
// reaches, so that no command destroys a picture or waits on a FIFO.
#pragma once

#include <cstdint>

// Through the explorer's own file calls; -1 when it cannot be read.
long file_size(const char *name);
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
// An .orxd output: what check_png_output checks, and an existing file is
// replaced only when forced and never while a picture of its folder (an
// .orx picture's header, an .orxd's head) names it as its parent.
int check_deep_file_output(const char *picture, const char *path, bool force);
// EXIT_DONE when the path names a file, else EXIT_FAILED after saying that
// it does not exist.
int check_exists(const char *path);
// EXIT_DONE when the path names a regular file, else EXIT_FAILED after
// saying that it does not exist or is not a regular file (a FIFO is refused
// before anything waits on it).
int check_readable_file(const char *path);
// A picture named by the user, by its kind: an .orx picture by
// check_picture, a PNG or an .orxd (read by the caller) by check_readable_file, so
// that a FIFO or a device is refused as what it is before anything reads it.
int check_picture_or_png(const char *name);
// A picture of that name already there is replaced only when forced.
int check_replace(const char *name, bool force);
// The PNG goes to a path and standard output when the output is "-".
bool is_standard_output(const char *out);
