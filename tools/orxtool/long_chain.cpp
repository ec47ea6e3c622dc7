// Deep PNGs are read here, where their chunks are understood; at the first
// name that is no PNG the store's walker takes over (.orxd files, then the
// .orx chain), and where it stops at a PNG (an .orxd made from one) the
// walk goes on here. Every name is taken in the current folder, where a
// chain's pictures are written.
#include "long_chain.h"

#include <mpfr.h>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "arguments.h"
#include "exits.h"
#include "deep/decimal.h"
#include "deep/mpfr_value.h"
#include "deep_orxd.h"
#include "platform/platform.h"
#include "printable.h"
#include "store/deep_chain.h"

namespace {

LongLink orx_link(const std::string &name, const PictureHeader &header) {
    LongLink link;
    link.name = name;
    link.header = header;
    link.origin_x = header.origin_x;
    link.origin_y = header.origin_y;
    link.origin_size = -header.origin_size;
    link.span = header.span;
    link.depth = header.depth;
    return link;
}

LongLink deep_link(const std::string &name, const DeepParameters &p) {
    LongLink link;
    link.name = name;
    link.deep = true;
    link.deep_parameters = p;
    if (!p.parent.empty()) {
        link.origin_x = p.origin_x;
        link.origin_y = p.origin_y;
        link.origin_size = p.origin_size;
    }
    link.span = std::strtold(p.square.span.c_str(), nullptr);
    link.depth = p.square.depth;
    return link;
}

bool seen(const LongChain &chain, const std::string &name) {
    for (const LongLink &link : chain.links)
        if (link.name == name)
            return true;
    return false;
}

void stop(LongChain &chain, ChainEnd end, const std::string &name) {
    chain.end = end;
    chain.end_name = name;
}

// Each link's parent_points is its parent's size, known once the parent is read.
void push(LongChain &chain, const LongLink &link) {
    if (!chain.links.empty())
        chain.links.back().parent_points = link.deep ? link.deep_parameters.size : PICTURE_POINTS;
    chain.links.push_back(link);
}

// The store's walk from name; the name where it met a PNG, else "".
std::string append_store_chain(LongChain &chain, const std::string &name) {
    static DeepChain walked;
    read_deep_chain(name.c_str(), walked);
    for (const DeepChainLink &l : walked.links) {
        if (!l.deep) {
            push(chain, orx_link(l.name, l.header));
            continue;
        }
        DeepParameters p;
        parameters_of_deep_file(l.head, l.name.c_str(), p);
        push(chain, deep_link(l.name, p));
        chain.links.back().deep_file = true;
    }
    bool at_png = walked.end == CHAIN_DAMAGED && ends_with_extension(walked.end_name.c_str(), ".png") &&
                  !walked.links.empty();
    if (at_png)
        return walked.end_name;
    stop(chain, walked.end, walked.end_name);
    return "";
}

}  // namespace

bool read_long_chain(const char *name, LongChain &chain) {
    chain = LongChain{};
    std::string next = name;
    while (!next.empty()) {
        if (!ends_with_extension(next.c_str(), ".png")) {
            next = append_store_chain(chain, next);
            continue;
        }
        DeepParameters p;
        if (read_deep_text(next.c_str(), p) != DEEP_TEXT_FOUND) {
            stop(chain, file_exists(next.c_str()) ? CHAIN_DAMAGED : CHAIN_MISSING, next);
            break;
        }
        push(chain, deep_link(next, p));
        if (p.parent.empty())
            break;
        if (seen(chain, p.parent) || chain.links.size() >= CHAIN_MAX) {
            stop(chain, seen(chain, p.parent) ? CHAIN_LOOP : CHAIN_TOO_LONG, p.parent);
            break;
        }
        next = p.parent;
    }
    // An .orxd keeps no chain text: it is the walk's own from the link up.
    for (size_t k = chain.links.size(); k-- > 0;)
        if (chain.links[k].deep_file)
            chain.links[k].deep_parameters.chain = long_chain_text(chain, k);
    return !chain.links.empty();
}

std::string long_chain_text(const LongChain &chain, size_t from) {
    std::string text;
    for (size_t i = from; i < chain.links.size(); ++i)
        text += (i > from ? " < " : "") + chain.links[i].name;
    if (chain.end != CHAIN_COMPLETE)
        text += (chain.links.empty() ? "" : " < ") + chain.end_name + " (" + chain_end_word(chain.end) + ")";
    return text;
}

std::string long_chain_text(const char *name) {
    static LongChain chain;
    read_long_chain(name, chain);
    return long_chain_text(chain, 0);
}

// ---- parents that hold their children ----------------------------------------------

namespace {

enum { CHECK_BITS = 64 };

// A square as its lowest and highest real and imaginary parts, and the
// spacing of its points.
struct Bounds {
    explicit Bounds(long bits) : re_low(bits), re_high(bits), im_low(bits), im_high(bits), spacing(bits) {}
    Mpfr re_low, re_high, im_low, im_high, spacing;
};

long link_bits(const LongLink &link) {
    return (link.deep ? link.deep_parameters.square.precision : 64) + CHECK_BITS;
}

// Centre +- span / 2 each way; an .orx picture's left and top exactly.
void bounds_of(const LongLink &link, Bounds &b) {
    Mpfr half(b.spacing.bits());
    if (link.deep) {
        const DeepSquare &s = link.deep_parameters.square;
        decimal_to_mpfr(s.span.c_str(), half);
        mpfr_div_ui(b.spacing, half, static_cast<unsigned long>(link.deep_parameters.size - 1), MPFR_RNDN);
        mpfr_div_2ui(half, half, 1, MPFR_RNDN);
        decimal_to_mpfr(s.re.c_str(), b.re_low);
        decimal_to_mpfr(s.im.c_str(), b.im_low);
        mpfr_add(b.re_high, b.re_low, half, MPFR_RNDN);
        mpfr_sub(b.re_low, b.re_low, half, MPFR_RNDN);
        mpfr_add(b.im_high, b.im_low, half, MPFR_RNDN);
        mpfr_sub(b.im_low, b.im_low, half, MPFR_RNDN);
    } else {
        mpfr_set_ld(b.re_low, link.header.left, MPFR_RNDN);
        mpfr_set_ld(b.im_high, link.header.top, MPFR_RNDN);
        mpfr_set_ld(half, link.header.span, MPFR_RNDN);
        mpfr_add(b.re_high, b.re_low, half, MPFR_RNDN);
        mpfr_sub(b.im_low, b.im_high, half, MPFR_RNDN);
        mpfr_set_ld(b.spacing, link.header.step, MPFR_RNDN);
    }
}

// low >= outer_low - slack and high <= outer_high + slack.
bool within(mpfr_srcptr low, mpfr_srcptr high, mpfr_srcptr outer_low, mpfr_srcptr outer_high,
            mpfr_srcptr slack) {
    Mpfr edge(mpfr_get_prec(slack));
    mpfr_sub(edge, outer_low, slack, MPFR_RNDD);
    bool ok = mpfr_greaterequal_p(low, edge) != 0;
    mpfr_add(edge, outer_high, slack, MPFR_RNDU);
    ok = ok && mpfr_lessequal_p(high, edge) != 0;
    return ok;
}

bool holds(const LongLink &parent, const LongLink &child) {
    long bits = std::max(link_bits(parent), link_bits(child));
    Bounds outer(bits), inner(bits);
    bounds_of(parent, outer);
    bounds_of(child, inner);
    return within(inner.re_low, inner.re_high, outer.re_low, outer.re_high, outer.spacing) &&
           within(inner.im_low, inner.im_high, outer.im_low, outer.im_high, outer.spacing);
}

}  // namespace

size_t first_foreign_parent(const LongChain &chain) {
    for (size_t k = 0; k + 1 < chain.links.size(); ++k)
        if (!holds(chain.links[k + 1], chain.links[k]))
            return k + 1;
    return 0;
}

int check_parents_hold(const LongChain &chain) {
    size_t k = first_foreign_parent(chain);
    if (k == 0)
        return EXIT_DONE;
    std::fprintf(stderr,
                 "orxtool: the parent %s does not hold the square of %s: it is another picture "
                 "than the one %s was zoomed from\n",
                 printable(chain.links[k].name.c_str()).c_str(), printable(chain.links[k - 1].name.c_str()).c_str(),
                 printable(chain.links[k - 1].name.c_str()).c_str());
    return EXIT_FAILED;
}

namespace {

// out is the picture called ancestor in the current folder: the same file,
// or (gone or not) that name, ignoring case, in this folder.
bool is_ancestor_path(const std::string &ancestor, const char *out) {
    if (files_same(ancestor.c_str(), out))
        return true;
    const char *slash = std::strrchr(out, '/');
    char here[PATH_MAX], there[PATH_MAX];
    if (slash != nullptr) {
        std::string folder = slash == out ? "/" : std::string(out, slash);
        if (realpath(".", here) == nullptr || realpath(folder.c_str(), there) == nullptr ||
            std::strcmp(here, there) != 0)
            return false;
    }
    return strcasecmp(ancestor.c_str(), slash == nullptr ? out : slash + 1) == 0;
}

}  // namespace

static std::string ancestor_in_folder(const char *name, const char *out) {
    LongChain chain;
    if (is_ancestor_path(name, out))
        return name;
    if (!read_long_chain(name, chain))
        return "";
    for (const LongLink &link : chain.links)
        if (is_ancestor_path(link.name, out))
            return link.name;
    if (chain.end != CHAIN_COMPLETE && !chain.end_name.empty() && is_ancestor_path(chain.end_name, out))
        return chain.end_name;
    return "";
}

// A parent with a folder before its name is walked from that folder, where
// its own parents' names are, and the current folder is given back after.
std::string ancestor_at(const char *name, const char *out) {
    const char *slash = std::strrchr(name, '/');
    if (slash == nullptr)
        return ancestor_in_folder(name, out);
    std::string folder = slash == name ? "/" : std::string(name, slash);
    int here = open(".", O_RDONLY | O_DIRECTORY);
    std::string ancestor;
    if (here >= 0 && chdir(folder.c_str()) == 0) {
        ancestor = ancestor_in_folder(slash + 1, out);
        if (fchdir(here) != 0)
            std::perror("orxtool: cannot go back to the starting folder");
    }
    if (here >= 0)
        close(here);
    return ancestor;
}

int check_not_ancestor(const char *parent, const char *out) {
    std::string ancestor = ancestor_at(parent, out);
    if (ancestor.empty())
        return EXIT_DONE;
    if (strcasecmp(ancestor.c_str(), parent) == 0)
        return refusal("the child would replace its own parent: ", out);
    return refusal(("the child's trace would come round for ever: its parent traces back to " + ancestor + ": ").c_str(),
                   out);
}
