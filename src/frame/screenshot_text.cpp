// A screenshot carries the parameters of the picture on show under the name
// screenshots give it, its ancestors as their files say, and the palette on
// show.
#include "frame/screenshot_text.h"

#include <cstdio>

#include <string>

#include "deep/deep_text.h"
#include "display/palette.h"
#include "state/state.h"
#include "store/chain.h"
#include "store/deep_chain.h"
#include "store/deep_file.h"
#include "store/picture_text.h"

// A deep picture is described as a deep PNG is: its exact square, its depth,
// its parent and the square taken from it, its chain and the palette.
static int deep_screenshot_text(const char *name, const char *palette, const PngTextEntry **entries) {
    static DeepParameters p;
    static DeepChain chain;
    DeepFile head;
    std::string why;
    if (!deep_file_read_head(name, head, why))
        return 0;
    p.square = DeepSquare{head.re, head.im, head.span, head.depth, head.precision};
    p.size = head.size;
    p.name = name;
    p.parent = head.parent;
    p.origin_x = head.origin_x, p.origin_y = head.origin_y, p.origin_size = head.origin_size;
    read_deep_chain(name, chain);
    p.chain = deep_chain_text(chain);
    p.palette = palette;
    p.colouring = "counts";
    return deep_text(p, entries);
}

// The picture on show is the one its file holds: while the zoom dialogue
// asks for a name the shared header is already the child's, over the
// parent's picture. Only a picture not saved yet (the overview while it is
// computed) is described by the header in memory.
int screenshot_text(const PngTextEntry **entries) {
    static PictureChain chain;
    char palette[8];
    std::snprintf(palette, sizeof palette, "%d", shown_palette_number());
    const char *name = screenshot_name();
    if (is_deep_file_name(name))
        return deep_screenshot_text(name, palette, entries);
    PictureHeader header;
    ChainEnd problem;
    if (!read_sound_header(name, header, problem))
        header = picture_header;
    chain_from_header(name, header, chain);
    return picture_text(chain, palette, entries);
}
