// A journey that goes on past the end stop: a deep picture (a deep PNG or
// an .orxd file), its parents (deep pictures, each naming the picture and
// the square it came from) and, where the first of them came from an .orx
// picture, that picture's own chain up to the overview. trail and movie
// follow it; a chain of .orx pictures alone is one too. The .orxd and .orx
// links are walked by store/deep_chain.h; the deep PNGs here, where their
// chunks are read.
#pragma once

#include <string>
#include <vector>

#include "deep/deep_text.h"
#include "state/geometry.h"
#include "state/state.h"
#include "store/chain.h"

struct LongLink {
    std::string name;  // the file, in the current folder
    bool deep = false;
    bool deep_file = false;  // an .orxd, not a deep PNG
    PictureHeader header{};  // an .orx picture's
    DeepParameters deep_parameters;  // a deep picture's
    // Its square in its parent: corner and side in the parent's own points
    // (0 ... 400 for an .orx parent, 0 ... size - 1 for a deep one); side 0
    // for a root.
    int origin_x = 0, origin_y = 0, origin_size = 0;
    int parent_points = PICTURE_POINTS;  // the points a side of its parent
    long double span = 0;                // for captions and the film's path
    int32_t depth = 0;
};

struct LongChain {
    std::vector<LongLink> links;  // links[0] the picture, then up
    ChainEnd end = CHAIN_COMPLETE;
    std::string end_name;          // where the walk stopped, when not complete
};

// From name in the current folder: a deep PNG, an .orxd or an .orx
// picture. False, with nothing read, when name itself is none.
bool read_long_chain(const char *name, LongChain &chain);
// "c.png < b.orxd < a.orx < all.orx", with where the walk stopped short.
std::string long_chain_text(const char *name);
// The same of a chain read, from link `from` up.
std::string long_chain_text(const LongChain &chain, size_t from);
// The first link (1 ... ) whose parent's square does not hold the link's
// own square, within the parent's spacing: the parent was replaced by
// another picture of that name. 0 when every parent holds its child.
size_t first_foreign_parent(const LongChain &chain);
// EXIT_DONE, or EXIT_FAILED after saying which parent does not hold which child.
int check_parents_hold(const LongChain &chain);

// The picture of name's chain (name itself, a parent, or the one where the
// walk stopped short: gone, damaged, unreadable) that out would be, ""
// when none: out is that file, or a file of the current folder with its
// name ignoring case. A child written there would make its own trace come
// round for ever. name is in the current folder.
std::string ancestor_at(const char *name, const char *out);
// EXIT_DONE, or the refusal's status after saying that the child out would replace
// its parent or a picture its parent traces back to (ancestor_at).
int check_not_ancestor(const char *parent, const char *out);
