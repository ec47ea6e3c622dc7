// The parameters of a deep picture as PNG text chunks: the square as exact
// decimals at the precision it was rendered at, the depth and the grid, the
// parent picture and the square it came from, the chain down from the
// overview, the palette and the colouring. Written into every deep PNG and
// read back by orxtool info, deep --from and whatever follows a chain into
// deep pictures.
#pragma once

#include <string>

#include "deep/deep.h"
#include "platform/platform.h"

struct DeepParameters {
    DeepSquare square;       // re, im, span exact at square.precision bits
    int size = 0;            // points a side
    int samples = 1;         // K x K samples averaged per pixel
    std::string name;        // the PNG's own file name
    std::string parent;      // empty: a square given by its numbers
    int origin_x = 0, origin_y = 0, origin_size = 0;  // the square in the parent
    std::string chain;       // "b.png < a.png < end.orx < all.orx"
    std::string palette;     // "1" ... "6" or a colour map's file name
    std::string colouring;   // "counts": the explorer's colour of each count
};

// Entries for the chunks (valid until the next call and while p lives);
// returns how many.
int deep_text(const DeepParameters &p, const PngTextEntry **entries);

enum DeepTextRead {
    DEEP_TEXT_FOUND,    // a deep picture's parameters, all of them sound
    DEEP_TEXT_NONE,     // a readable PNG without deep chunks
    DEEP_TEXT_BAD,      // deep chunks, one of them missing or unsound
    DEEP_TEXT_NOT_PNG,  // not a readable PNG (or one with a chunk twice)
};
// Reads the chunks of a PNG file into p. Every value is held to the bounds
// a typed deep command keeps (store/deep_limits.h); problem, when given,
// gets what is wrong for DEEP_TEXT_BAD and DEEP_TEXT_NOT_PNG ("ORX deep
// depth: not a whole number 1 ... 10000000: 0").
DeepTextRead read_deep_text(const char *path, DeepParameters &p, std::string *problem = nullptr);

// The chain text of a child of the deep picture p that is read from the
// file file_name: the child's own name, then file_name (whatever name p
// was made under), then p's chain past its own name.
std::string child_chain(const std::string &child, const DeepParameters &p, const char *file_name);
// Whether a readable PNG carries any of the deep picture's chunks, sound or
// not: such a file is a deep picture that outputs do not replace unasked.
bool carries_deep_text(const char *path);
