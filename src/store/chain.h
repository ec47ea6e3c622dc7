// A picture's journey: the picture and its parents up to the overview, as
// their files' headers say, with the reason the walk ended.
#pragma once

#include <string>

#include "state/state.h"

enum { CHAIN_MAX = 256 };

enum ChainEnd : int {
    CHAIN_COMPLETE,   // the last link is a root (no parent)
    CHAIN_MISSING,    // there is no end_name
    CHAIN_DAMAGED,    // end_name is too short or its header makes no picture
    CHAIN_LOOP,       // end_name is already in the chain
    CHAIN_TOO_LONG,   // more than CHAIN_MAX links
    CHAIN_UNREADABLE, // end_name is there but cannot be read (a FIFO, a folder, no permission)
};

struct ChainLink {
    char name[NAME_SIZE];
    PictureHeader header;
};

struct PictureChain {
    int count;                 // links[0] is the picture, links[count - 1] the oldest read
    ChainLink links[CHAIN_MAX];
    ChainEnd end;
    char end_name[NAME_SIZE];  // the file where the walk stopped (not complete)
};

// From the picture's own header (as it is in memory), parents read from
// their files in the current folder.
void chain_from_header(const char *name, const PictureHeader &header, PictureChain &chain);
// The same, the picture's header read from its file first; a picture that
// is itself missing or damaged gives count 0.
void read_chain(const char *name, PictureChain &chain);
// Whether a file holds a whole header and both edges and a header with a
// usable region and depth; on true the header is in *header.
bool read_sound_header(const char *name, PictureHeader &header, ChainEnd &problem);
// "missing", "damaged", ... for a walk that stopped short; "" when complete.
const char *chain_end_word(ChainEnd end);
// "deep.orx < sea.orx < all.orx", and where the walk stopped short
// ("... < lost.orx (missing)").
std::string chain_text(const PictureChain &chain);
