// The walk from a picture to the overview through parent_name. Headers are
// read into links of their own, never into the shared header, so that a
// walk can run while a picture is on show (screenshots).
#include "store/chain.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "platform/platform.h"
#include "state/geometry.h"
#include "state/names.h"
#include "store/picture_file.h"

namespace {

// Header and both edges: a file shorter than this cannot show its picture.
enum { PICTURE_MIN_BYTES = HEADER_BYTES + 4 * EDGE_WORDS };

long read_prefix(const char *name, uint8_t *bytes, long n, bool &opened) {
    PlatformFile *file = file_open_read(name);
    opened = file != nullptr;
    if (file == nullptr)
        return 0;
    long got = 0;
    for (long r; got < n && (r = file_read(file, bytes + got, n - got)) > 0;)
        got += r;
    file_close(file);
    return got;
}

bool usable_region(const PictureHeader &h) {
    return std::isfinite(h.left) && std::isfinite(h.top) && std::isfinite(h.span) &&
           std::isfinite(h.step) && h.span >= 0 && h.step >= 0 && h.depth >= 1 &&
           h.depth <= PICTURE_DEPTH_MAX && std::memchr(h.parent_name, 0, NAME_SIZE) != nullptr;
}

bool already_in(const PictureChain &chain, const char *name) {
    for (int i = 0; i < chain.count; ++i)
        if (strcasecmp(chain.links[i].name, name) == 0)
            return true;
    return false;
}

void stop(PictureChain &chain, ChainEnd end, const char *name) {
    chain.end = end;
    copy_name_zero_filled(chain.end_name, name);
}

}  // namespace

bool read_sound_header(const char *name, PictureHeader &header, ChainEnd &problem) {
    static uint8_t bytes[PICTURE_MIN_BYTES];
    bool opened = false;
    long got = read_prefix(name, bytes, PICTURE_MIN_BYTES, opened);
    problem = opened ? CHAIN_DAMAGED : file_exists(name) ? CHAIN_UNREADABLE : CHAIN_MISSING;
    if (got < PICTURE_MIN_BYTES)
        return false;
    header_from_bytes(bytes, header);
    return usable_region(header);
}

void chain_from_header(const char *name, const PictureHeader &header, PictureChain &chain) {
    chain.count = 1;
    chain.end = CHAIN_COMPLETE;
    chain.end_name[0] = 0;
    copy_name_zero_filled(chain.links[0].name, name);
    chain.links[0].header = header;
    for (;;) {
        const PictureHeader &last = chain.links[chain.count - 1].header;
        if (last.parent_name[0] == 0)
            return;
        char parent[NAME_SIZE];
        std::memcpy(parent, last.parent_name, NAME_SIZE);
        parent[NAME_SIZE - 1] = 0;
        if (already_in(chain, parent))
            return stop(chain, CHAIN_LOOP, parent);
        if (chain.count == CHAIN_MAX)
            return stop(chain, CHAIN_TOO_LONG, parent);
        ChainLink &link = chain.links[chain.count];
        ChainEnd problem;
        if (!read_sound_header(parent, link.header, problem))
            return stop(chain, problem, parent);
        std::memcpy(link.name, parent, NAME_SIZE);
        ++chain.count;
    }
}

void read_chain(const char *name, PictureChain &chain) {
    PictureHeader header;
    ChainEnd problem;
    if (std::strlen(name) >= NAME_SIZE) {
        chain.count = 0;
        return stop(chain, CHAIN_MISSING, name);
    }
    if (!read_sound_header(name, header, problem)) {
        chain.count = 0;
        return stop(chain, problem, name);
    }
    chain_from_header(name, header, chain);
}

const char *chain_end_word(ChainEnd end) {
    static const char *const why[] = {"", "missing", "damaged", "a loop", "too long", "unreadable"};
    return why[end];
}

std::string chain_text(const PictureChain &chain) {
    std::string text;
    for (int i = 0; i < chain.count; ++i)
        text += (i ? " < " : "") + std::string(chain.links[i].name);
    if (chain.end != CHAIN_COMPLETE)
        text += " < " + std::string(chain.end_name) + " (" + chain_end_word(chain.end) + ")";
    return text;
}
