// The two ways a picture's region is made: the fixed overview of the whole
// set, and a child square zoomed from the current picture.
#pragma once

#include <cstdint>

// left, top, span, depth 150, the origin fields, parent_name's first byte,
// and last step = span / 400; the other parent_name bytes are left alone.
void set_overview_header(void);

// From the current header (values taken before any is overwritten): left,
// top, span = size * step, step = span / 400, origin_x = x0, origin_y = y0,
// origin_size = -size. parent_name and depth are the caller's.
void derive_child_header(int16_t x0, int16_t y0, int16_t size);

// The overview as NEW makes it: its header, and "ALL.orx" as current_name.
void begin_overview_picture(void);
// A child of the picture in the header: derive_child_header, and parent
// copied into parent_name by copy_name_keeping_tail. depth is the caller's.
void begin_child_picture(int16_t x0, int16_t y0, int16_t size, const char *parent);
