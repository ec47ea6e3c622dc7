// A journey that goes on past the end stop in deep picture files: the
// .orxd picture, its .orxd parents, and where the first of them came from
// an .orx picture, that picture's own chain up to the overview. The window
// traces it and orxtool's trail and movie follow it; a chain of .orx
// pictures alone is one too.
#pragma once

#include <string>
#include <vector>

#include "state/state.h"
#include "store/chain.h"
#include "store/deep_file.h"

struct DeepChainLink {
    std::string name;        // the file, in the current folder
    bool deep = false;       // an .orxd (head), else an .orx picture (header)
    PictureHeader header{};
    DeepFile head;           // without its points
};

struct DeepChain {
    std::vector<DeepChainLink> links;  // links[0] the picture, then up
    ChainEnd end = CHAIN_COMPLETE;
    std::string end_name;              // where the walk stopped, when not complete
    std::string end_reason;            // a damaged .orxd's sentence
};

// From name in the current folder, an .orxd or an .orx picture; a link
// that is neither ends the walk where it stands. Walks at most CHAIN_MAX
// links, and a name met twice (ignoring case) is a loop.
void read_deep_chain(const char *name, DeepChain &chain);
// "c.orxd < b.orxd < a.orx < all.orx", and where the walk stopped short.
std::string deep_chain_text(const DeepChain &chain);
