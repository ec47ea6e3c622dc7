// Smooth colour in work mode, for either kind of picture: S switches the
// shown picture between its counts' colours and colours of its continuous
// escape values, at a density chosen from the picture's own spread of
// values; + and - make the bands denser and sparser.
#pragma once

#include <string>

// S: smooth colour on or off. An .orx picture's values are computed on
// first use (on every core, with the title's progress); a deep picture has
// them in its file.
void toggle_smooth_colour(void);
// + and -: the density times or over 1.5, while smooth colour is on.
void change_smooth_density(bool denser);
// For the title: "smooth colour, density D (+/- denser/sparser)" while it
// is on, else empty.
std::string smooth_colour_text(void);
// A fresh program: smooth colour off, no values held.
void smooth_view_reset(void);
