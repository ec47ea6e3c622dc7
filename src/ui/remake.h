// The orxtool line that remakes the picture worked on: Ctrl+C in work mode
// puts it on the clipboard, to share a place in the set or compute it again.
#pragma once

#include <string>

enum RemakeKind {
    REMAKE_EXACT,    // orxtool at makes the very same region, bit for bit
    REMAKE_NEAREST,  // no decimal centre gives the corner exactly: the nearest one
    REMAKE_REFUSED,  // orxtool at refuses the square (too wide, or at the end stop)
    REMAKE_DEEP_STEP,  // at the end stop: deep --from of the square about the crosshair
};

// The side of the square about the crosshair that Ctrl+C gives at the end
// stop: a tenfold zoom.
enum { DEEP_STEP_SIDE = 40 };

// "orxtool at RE IM SPAN DEPTH NAME" for the current header and current_name,
// every number the shortest decimal that reads back to its 80-bit value.
RemakeKind remake_line(std::string &line);

// Ctrl+C with the crosshair at (x, y): the line on the clipboard, and the
// title says so. A deep picture gives the deep --from line that makes it
// again; an .orx picture at the end stop the deep --from line of the square
// about the crosshair; any other the orxtool at line.
void copy_remake_line(int16_t x, int16_t y);
