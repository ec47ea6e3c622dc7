// Which files a command may read as pictures and which it may write: a
// picture is judged by what it holds, an output by the file its path
// reaches (its links followed), so that no command destroys a picture, a
// deep picture's parent or a link, nor waits on a FIFO.
#pragma once

#include <climits>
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
// picture (an .orx picture, a deep picture file); else EXIT_USAGE after
// saying so. An existing path that is no
// regular file (a FIFO, a device, a folder), a symbolic link to a file that
// does not exist and a folder that cannot take the new file fail at once
// (EXIT_FAILED), before any work is done for them.
int check_png_output(const char *picture, const char *path);
// An .orxd output: what check_png_output checks, and an existing file is
// replaced only when forced and never while a picture of its folder (an
// .orx picture's header, an .orxd's head) names it as its parent.
int check_deep_file_output(const char *picture, const char *path, bool force);
// A deep PNG at path (links followed: a PNG carrying the deep chunks) is
// replaced only when forced, and never while a picture in its folder (a
// deep PNG, a deep picture file) names it as its parent; EXIT_USAGE after
// saying so.
int check_deep_replace(const char *path, bool force);
// Every file a command writes: check_png_output, then check_deep_replace.
int check_output(const char *picture, const char *path, bool force);
// A film's own image (a frame, a key frame) about to be made again: its
// folder's rules say when (--resume), but a deep picture that another
// picture of the folder names as its parent is never replaced (the folder's
// pictures read once a run: the film's own images name no parent).
int check_film_image_replace(const char *path);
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
// The refusal of check_replace for a file known to be there.
int check_replace_unless_forced(const char *name, bool force);
// The standard stream an output names: "-" and "/dev/stdout" standard
// output, "/dev/stderr" standard error; -1 for any other path.
int standard_stream(const char *out);
// An output as the command takes it: a standard stream's name as it is,
// any other path made absolute; false when too long.
bool output_path(const char *given, char path[PATH_MAX]);
// Whether the output is standard output ("-" or "/dev/stdout").
bool is_standard_output(const char *out);
