// A screenshot carries the parameters of the picture on show under the name
// screenshots give it, its ancestors as their files say, and the palette on
// show.
#include "frame/screenshot_text.h"

#include <cstdio>

#include "display/palette.h"
#include "state/state.h"
#include "store/chain.h"
#include "store/picture_text.h"

// The picture on show is the one its file holds: while the zoom dialogue
// asks for a name the shared header is already the child's, over the
// parent's picture. Only a picture not saved yet (the overview while it is
// computed) is described by the header in memory.
int screenshot_text(const PngTextEntry **entries) {
    static PictureChain chain;
    char palette[8];
    std::snprintf(palette, sizeof palette, "%d", shown_palette_number());
    const char *name = screenshot_name();
    PictureHeader header;
    ChainEnd problem;
    if (!read_sound_header(name, header, problem))
        header = picture_header;
    chain_from_header(name, header, chain);
    return picture_text(chain, palette, entries);
}
