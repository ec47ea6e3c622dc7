// The parameters of a picture as PNG text chunks, so that an exported
// image or a screenshot says exactly which square it shows and can be made
// again from: written by orxtool and the screenshots, read by orxtool.
#pragma once

#include "state/state.h"
#include "platform/platform.h"
#include "store/chain.h"

// Entries for the chunks of the picture named, whose ancestors are in
// chain (links[0] the picture itself); palette says which colours the
// image uses ("1" ... "6" or a palette file's name); colouring, when given,
// how an image not coloured by counts was coloured ("smooth, ..."). The
// entries and their texts stay valid until the next call. Returns how many.
int picture_text(const PictureChain &chain, const char *palette, const PngTextEntry **entries,
                 const char *colouring = nullptr);

enum { PICTURE_COLOURING_SIZE = 128 };

// What a PNG's chunks give back. The hex forms are exact; the decimals are
// only taken where a hex form is missing, and where both are there they
// must agree.
struct PictureParameters {
    bool from_orx;         // a Software chunk of ORX was found
    bool have_region;      // left, top, span and step all read
    bool have_depth;
    PictureHeader header;  // left, top, span, step, depth
    char name[NAME_SIZE];
    char colouring[PICTURE_COLOURING_SIZE];  // "" when coloured by counts
    // Why a value that is there cannot be taken ("ORX span bytes: not 20 hex
    // digits of an 80-bit value", "ORX left: not the value its bytes
    // hold"), the first such; empty when none is. A malformed hex form is
    // never stood in for by the decimal.
    char problem[128];
};

// Reads the chunks of a PNG file; false when it is not a readable PNG.
bool read_picture_text(const char *path, PictureParameters &parameters);

// The name screenshots give the shared header: current_name (nullptr, the
// default), or while the file menu browses, the highlighted file whose
// header it has read.
void describe_screenshot_as(const char *name);
const char *screenshot_name(void);

// The program's own name and version, as the Software chunk has it.
extern const char orx_software[];
