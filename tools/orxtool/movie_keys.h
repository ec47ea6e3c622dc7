// orxtool movie --keyframes: the key frames of the film's path
// (keyframes.h), computed and kept like frames, and every frame of the film
// composed from the two key frames around it.
#pragma once

#include <cstdint>
#include <vector>

#include "keyframes.h"
#include "movie_path.h"
#include "movie_request.h"

long film_key_count(const Journey &journey);
// Key k's square: the first is the first picture's, the last the last's.
RenderSquare key_square(const Journey &journey, const MovieRequest &r, long key);
// Frame f's square (the request's frame count), for the image loops.
RenderSquare film_frame_square(const Journey &journey, const MovieRequest &r, long f);
// Every frame from the key frames, which must all be there; frames already
// composed from the same key frames are kept.
int compose_frames(const MovieRequest &r, const char *dir, const Journey &journey);

// A key frame's rgb in memory, read from the folder unless the slot holds
// it already (the frames are composed in order, so each key is read once
// or twice).
struct LoadedKey {
    long index = -1;
    std::vector<uint8_t> rgb;
};
bool load_key(const MovieRequest &r, const char *dir, long key, LoadedKey &slot);
// A frame of size rows composed from two keys, its rows shared out in
// equal runs over the threads orxtool renders on.
void compose_on_threads(const PixelMap &outer_map, const PixelMap &inner_map, int size,
                        const KeyImage &outer, const KeyImage &inner, double along, uint8_t *rgb);
