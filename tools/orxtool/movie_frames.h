// The images of a film in its folder: the frames (frame00001.png, ...) and
// the key frames (key00001.png, ...), each a PNG with its square as a
// picture of its own and a line of the settings that made it, written
// through a temporary file. --resume, the parts and the assembly keep an
// image only when its square and settings are those asked for now.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "movie_path.h"
#include "movie_request.h"

enum FilmImageKind { FRAME_IMAGE, KEY_IMAGE, COMPOSED_FRAME };

// The keyword of the chunk that holds an image's settings.
extern const char settings_key[];

std::string image_path(const char *dir, FilmImageKind kind, long index);
// The side of the kind's images: key frames are twice the film's size.
int image_size(const MovieRequest &r, FilmImageKind kind);
std::string image_settings(const MovieRequest &r, FilmImageKind kind);
bool image_done(const MovieRequest &r, const std::string &path, const RenderSquare &square,
                const std::string &settings);
bool write_image(const MovieRequest &r, const char *dir, FilmImageKind kind, long index,
                 const RenderSquare &square, const std::vector<uint8_t> &rgb);

// Computes the images 0 ... count - 1 of a kind (those of the request's
// part only, when it has one), each the square given for it; with --resume
// the ones already made are kept. Says how many it made.
int render_images(const MovieRequest &r, const char *dir, FilmImageKind kind, long count,
                  RenderSquare (*square)(const Journey &, const MovieRequest &, long),
                  const Journey &journey);
// EXIT_DONE when every image of the kind is there, else names the missing
// ones and fails.
int check_images(const MovieRequest &r, const char *dir, FilmImageKind kind, long count,
                 RenderSquare (*square)(const Journey &, const MovieRequest &, long),
                 const Journey &journey);
// The line that says what a run computed: the part, the images of the
// kind, how many were kept and how many made again.
void report_images(const MovieRequest &r, const char *dir, FilmImageKind kind, long count, long mine,
                   long kept, long redone);
// EXIT_DONE when done(i) for every image 0 ... count - 1, else names the
// missing ones (the first few) and fails.
int report_missing(const char *dir, FilmImageKind kind, long count, const std::function<bool(long)> &done);
// Whether a file name in the folder is the kind's image (frame00027.png:
// index 26), as image_path writes it.
bool image_of_name(const std::string &name, FilmImageKind kind, long &index);
// Whether the folder holds images a run without --resume must not touch:
// the first frame or key frame, or with a part any image of its own.
bool holds_images(const MovieRequest &r, const char *dir, FilmImageKind kind, long count);
