// A screenshot carries the parameters of the picture the program holds:
// the shared header as it is in memory under the name screenshots give it,
// its ancestors as their files say, and the palette on show.
#include "frame/screenshot_text.h"

#include <cstdio>

#include "display/palette.h"
#include "state/state.h"
#include "store/chain.h"
#include "store/picture_text.h"

int screenshot_text(const PngTextEntry **entries) {
    static PictureChain chain;
    char palette[8];
    std::snprintf(palette, sizeof palette, "%d", shown_palette_number());
    chain_from_header(screenshot_name(), picture_header, chain);
    return picture_text(chain, palette, entries);
}
