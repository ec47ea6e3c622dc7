// The settings line of render_settings.h and the reading of one chunk.
#include "render_settings.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "store/extended_text.h"

namespace {

struct ChunkWanted {
    const char *keyword;
    std::string text;
};

void take_chunk(const char *keyword, const char *text, void *context) {
    ChunkWanted &wanted = *static_cast<ChunkWanted *>(context);
    if (std::strcmp(keyword, wanted.keyword) == 0)
        wanted.text = text;
}

}  // namespace

std::string render_settings(const RenderSquare &square, int width, int height, int samples,
                            const PaletteChoice &palette, const char *colouring) {
    uint64_t colours = colour_fingerprint(palette.map);
    char left[EXTENDED_HEX_SIZE], top[EXTENDED_HEX_SIZE], span[EXTENDED_HEX_SIZE];
    extended_to_hex(square.left, left);
    extended_to_hex(square.top, top);
    extended_to_hex(square.span, span);
    std::string text = "square " + std::string(left) + " " + top + " " + span + ", depth " +
                       std::to_string(square.depth) + ", " + std::to_string(width) + " x " +
                       std::to_string(height) + ", samples " + std::to_string(samples);
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(colours));
    return text + ", colours " + hash + ", palette " + palette.label + ", colouring " +
           (colouring != nullptr ? colouring : "by count");
}

uint64_t colour_fingerprint(const uint8_t *map) {
    uint64_t hash = 14695981039346656037ULL;
    for (int i = 0; i < COLOUR_MAP_BYTES; ++i)
        hash = (hash ^ map[i]) * 1099511628211ULL;
    return hash;
}

std::string png_chunk(const char *path, const char *keyword) {
    ChunkWanted wanted{keyword, ""};
    if (!read_png_text(path, take_chunk, &wanted))
        return "";
    return wanted.text;
}
