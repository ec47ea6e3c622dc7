// Films past the end stop: the path of a film goes on below the last .orx
// picture through deep squares (the deep PNGs of a chain, or a square
// given by its numbers), the logarithm of the span still moving evenly and
// the depth growing. Frames above the last .orx picture's span are the
// 80-bit frames of any film; those below are deep frames, rendered by
// perturbation as orxtool deep renders and written as deep PNGs; so are the
// key frames below that span, and the frames composed from them.
#pragma once

#include <string>
#include <vector>

#include "deep/deep.h"
#include "movie_frames.h"
#include "movie_path.h"
#include "movie_request.h"

struct DeepKey {
    DeepSquare square;  // exact decimals
    long double span, log_span;
};

struct DeepPath {
    Journey orx;                // the .orx pictures, the overview first
    std::vector<DeepKey> keys;  // the last .orx picture's square first, then deeper
};

// The square of the last .orx picture as the first deep key, then the deep
// squares in order; false with why when a square is none or not deeper
// than the one before.
bool make_deep_path(const std::vector<DeepSquare> &deep, DeepPath &path, std::string &why);

// A frame or key frame of such a film: an 80-bit square above the last
// .orx picture's span, else a deep square settled at the image's size; and
// the logarithm of its span on the path.
struct FilmSquare {
    bool deep = false;
    RenderSquare flat{};
    DeepSquare square;
    long double log_span = 0;
};

// Key frames stand along the whole path as along any film's (keyframes.h),
// the deep ones at twice the size too.
long deep_key_count(const DeepPath &path);
// What a run computes: the frames, or with --keyframes the key frames.
long deep_image_count(const MovieRequest &r, const DeepPath &path);
FilmSquare deep_image_square(const MovieRequest &r, const DeepPath &path, FilmImageKind kind, long index);

// The continuous escape values of the square at size points a side
// (no_escape inside), in 80-bit or past the end stop.
void film_square_values(const FilmSquare &item, int size, std::vector<double> &values);

// Renders the frames (with --keyframes, the key frames) of the path, those
// of the request's part only when it has one, the deep ones as deep PNGs;
// with --resume keeps those already made. Says how many it made.
int render_deep_images(const MovieRequest &r, const char *dir, const DeepPath &path);
// EXIT_DONE when every image of the kind is there, else names the missing
// ones and fails.
int check_deep_images(const MovieRequest &r, const char *dir, const DeepPath &path, FilmImageKind kind);
// Every frame from the key frames, which must all be there, as a film above
// the end stop composes them, each frame's place on its keys worked out in
// MPFR; frames already composed from the same key frames are kept.
int compose_deep_frames(const MovieRequest &r, const char *dir, const DeepPath &path);
