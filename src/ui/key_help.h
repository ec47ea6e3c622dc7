// The keys of every screen in one table: F1 shows the table of the screen in
// hand over the picture, and the README's Keys section is made from all of
// them (orxtool keys), so that the two never say different things.
#pragma once

#include <string>

enum HelpScreen {
    HELP_FILE_MENU,
    HELP_WORK_MODE,
    HELP_ZOOM_SIZING,
    HELP_NAME_FIELD,
    HELP_DEPTH_FIELD,
    HELP_COLOUR_CYCLING,
    HELP_TRACE,
    HELP_COMPUTING,
    HELP_INTERRUPT_MENU,
    HELP_SCREENS
};

// Hands the screen's keys to the window for F1.
void use_help(HelpScreen screen);
// The text use_help hands over: the heading, then "key<TAB>does" lines.
std::string help_text(HelpScreen screen);
// The README's Keys section, without its heading line.
std::string keys_markdown(void);
