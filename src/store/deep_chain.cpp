// The .orxd heads are read one by one until one names an .orx parent (or
// none); from there the .orx pictures' own chain reader takes over, so
// that both kinds end their walks for the same reasons.
#include "store/deep_chain.h"

#include <strings.h>

#include "platform/platform.h"

namespace {

// Follows a picture's parents upward and records each as a link, together with how the walk ended.
// read_deep_chain reads .orxd heads in a loop, with seen guarding against a repeated name and stop
// noting an early end; at the first name of another kind it hands over to append_orx_chain, which
// copies what read_chain found. deep_chain_text renders the result as one line.
bool seen(const DeepChain &chain, const std::string &name) {
    for (const DeepChainLink &link : chain.links)
        if (strcasecmp(link.name.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

void stop(DeepChain &chain, ChainEnd end, const std::string &name) {
    chain.end = end;
    chain.end_name = name;
}

void append_orx_chain(DeepChain &chain, const std::string &name) {
    // This one buffer serves all calls, so two threads must not be in here at once.
    static PictureChain orx;
    read_chain(name.c_str(), orx);
    if (orx.count == 0)
        return stop(chain, orx.end, name);
    for (int k = 0; k < orx.count; ++k) {
        // The limit counts .orxd and .orx links together, so a chain that read_chain finished can
        // still be too long here.
        if (static_cast<int>(chain.links.size()) == CHAIN_MAX)
            return stop(chain, CHAIN_TOO_LONG, orx.links[k].name);
        DeepChainLink link;
        link.name = orx.links[k].name;
        link.header = orx.links[k].header;
        chain.links.push_back(link);
    }
    chain.end = orx.end;
    chain.end_name = orx.end_name;
}

}  // namespace

void read_deep_chain(const char *name, DeepChain &chain) {
    chain = DeepChain{};
    std::string next = name;
    while (is_deep_file_name(next.c_str())) {
        DeepChainLink link;
        link.name = next;
        link.deep = true;
        if (!deep_file_read_head(next.c_str(), link.head, chain.end_reason)) {
            // The failed read left a sentence but no kind of end, so the file is opened again to
            // tell an absent file from one that will not open and one whose content was refused.
            PlatformFile *file = file_open_read(next.c_str());
            file_close(file);
            ChainEnd end = !file_exists(next.c_str()) ? CHAIN_MISSING
                           : file == nullptr          ? CHAIN_UNREADABLE
                                                      : CHAIN_DAMAGED;
            return stop(chain, end, next);
        }
        chain.links.push_back(link);
        // This refers into links, so it is copied to next before another push_back can move the
        // elements.
        const std::string &parent = chain.links.back().head.parent;
        if (parent.empty())
            return;
        if (seen(chain, parent) || chain.links.size() >= CHAIN_MAX)
            return stop(chain, seen(chain, parent) ? CHAIN_LOOP : CHAIN_TOO_LONG, parent);
        next = parent;
    }
    // A parent of another kind (a PNG) is no picture this walk reads.
    size_t n = next.size();
    // A first name without .orxd skips this test and goes to read_chain whatever its ending.
    if (!chain.links.empty() && !(n > 4 && strcasecmp(next.c_str() + n - 4, ".orx") == 0))
        return stop(chain, file_exists(next.c_str()) ? CHAIN_DAMAGED : CHAIN_MISSING, next);
    append_orx_chain(chain, next);
}

std::string deep_chain_text(const DeepChain &chain) {
    std::string text;
    for (size_t i = 0; i < chain.links.size(); ++i)
        text += (i ? " < " : "") + chain.links[i].name;
    if (chain.end != CHAIN_COMPLETE)
        text += (chain.links.empty() ? "" : " < ") + chain.end_name + " (" + chain_end_word(chain.end) + ")";
    return text;
}
