// The commands, one file per family: pictures (new, zoom, info), at,
// png, palette, trail, movie and keys.
#pragma once

#include "common.h"

extern const Command new_command, zoom_command, info_command, at_command, png_command,
    palette_command, trail_command, movie_command, keys_command;
