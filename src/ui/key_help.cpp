// The key table of every screen, with the window's own keys, and the two
// texts made from it: the help that F1 shows and the README's Keys section.
#include "ui/key_help.h"

#include "platform/platform.h"

namespace {

struct KeyLine {
    const char *key;
    const char *does;
};

struct ScreenKeys {
    const char *name;
    const char *about;
    const KeyLine *keys;
    int count;
};

const KeyLine file_menu_keys[] = {
    {"Up/Down/Left/Right", "move the highlight over the pictures; the panel shows the "
                           "highlighted one's name, origin, resolution and depth"},
    {"PgUp/PgDn", "choose LOAD, DELETE or NEW"},
    {"Enter", "run it: LOAD a picture into work mode, DELETE it (after \"Are you sure ? (Y/N)\"), "
              "or compute the overview picture with NEW (offered while there is no all.orx)"},
    {"Esc", "quit"},
    {"click", "highlight a picture or an item"},
    {"double-click", "run it (a picture: LOAD it)"},
};

const KeyLine work_mode_keys[] = {
    {"arrows", "move the crosshair one point, or twenty in jump mode"},
    {"Insert", "toggle jump mode"},
    {"PgUp/PgDn, Enter", "choose and run SET TOP LEFT CORNER, CHANGE PALLETTE, COLOR CYCLE, "
                         "DIPSTICK, TRACE ORIGIN"},
    {"D", "zoom on as a deep picture (NAME.orxd, depth up to 10,000,000), past the end stop too"},
    {"N", "move the crosshair to the nucleus of lowest period near it (the title gives its period "
          "and size)"},
    {"S", "smooth colour on or off, density from the picture"},
    {"+/-", "smooth colour denser or sparser"},
    {"Esc", "back to the file menu"},
    {"Ctrl+C", "copy the orxtool line that makes this picture; at the end stop, of the deep "
               "square about the crosshair"},
    {"click", "on the picture: the crosshair goes there; on an item: highlight it"},
    {"double-click", "on an item: run it"},
};

const KeyLine zoom_keys[] = {
    {"Down/Right", "grow the square along its diagonal, one point or twenty in jump mode"},
    {"Up/Left", "shrink it"},
    {"Insert", "toggle jump mode"},
    {"Enter", "accept the square, then type the new picture's name and depth"},
    {"Esc", "cancel"},
    {"click", "the square's far corner goes to the nearest size the click allows"},
    {"wheel", "grow (away from you) or shrink (towards you) by one step"},
    {"double-click", "accept the square, as Enter, wherever it lands"},
};

const KeyLine name_keys[] = {
    {"characters", "the name, up to 15 (14 for a deep picture; no / or \\, not starting with a point)"},
    {"Backspace", "remove the last character"},
    {"Enter", "accept it; an empty name cancels the zoom"},
};

const KeyLine depth_keys[] = {
    {"digits", "the iteration limit, 1 ... 32,000 (a deep picture: 1 ... 10,000,000)"},
    {"Backspace", "remove the last digit"},
    {"Enter", "accept it; a depth out of range is asked again"},
    {"Y", "at \"Begin process ? (Y/N)\": compute the picture; any other key cancels"},
};

const KeyLine cycling_keys[] = {
    {"Tab", "pause, and go on"},
    {"Esc", "stop; the palette is shown as before"},
    {"other keys", "nothing"},
};

const KeyLine trace_keys[] = {
    {"Enter", "show the next parent, with the square its child was zoomed from"},
    {"Space", "work on the picture shown"},
    {"other keys", "nothing"},
};

const KeyLine computing_keys[] = {
    {"Print Screen/Pause", "interrupt a zoom, deep ones too: the interrupt menu opens and the computation waits"},
};

const KeyLine interrupt_keys[] = {
    {"PgUp/PgDn", "choose CONTINUE PROCESS, CHANGE PALLETTE or GO BACK TO FILE MENU"},
    {"Enter", "run it; GO BACK TO FILE MENU saves nothing"},
    {"Esc", "close the menu; the computation goes on"},
    {"click", "highlight an item"},
    {"double-click", "run it"},
};

const KeyLine window_keys[] = {
    {"F1", "the keys of the screen shown; any key closes it"},
    {"F11, Alt+Enter", "full screen"},
    {"Print Screen/Pause", "outside a zoom computation: save the screen as screen001.png, ... "
                           "in the pictures folder"},
};

template <int N>
constexpr ScreenKeys screen(const char *name, const char *about, const KeyLine (&keys)[N]) {
    return {name, about, keys, N};
}

const ScreenKeys screens[HELP_SCREENS] = {
    screen("File menu", "the list of pictures in the folder", file_menu_keys),
    screen("Work mode", "a crosshair, its magnifier and the iteration count under it", work_mode_keys),
    screen("Zoom square", "SET TOP LEFT CORNER: the crosshair is the square's corner", zoom_keys),
    screen("Name field", "the new picture's file name", name_keys),
    screen("Depth field", "the new picture's iteration limit", depth_keys),
    screen("Colour cycling", "COLOR CYCLE", cycling_keys),
    screen("Trace", "TRACE ORIGIN: the parent pictures, one after the other", trace_keys),
    screen("Computing", "a new picture is being computed", computing_keys),
    screen("Interrupt menu", "a zoom computation, waiting", interrupt_keys),
};
const ScreenKeys window = screen("Window", "every screen", window_keys);

void add_help_lines(std::string &text, const ScreenKeys &keys) {
    for (int i = 0; i < keys.count; ++i)
        text += std::string("\n") + keys.keys[i].key + "\t" + keys.keys[i].does;
}

// Table cells: a | in a text would end its cell.
std::string cell(const char *text) {
    std::string out;
    for (const char *p = text; *p; ++p)
        out += *p == '|' ? std::string("\\|") : std::string(1, *p);
    return out;
}

void add_table(std::string &text, const ScreenKeys &keys) {
    text += "**" + std::string(keys.name) + "** (" + keys.about + ")\n\n| key | does |\n| --- | --- |\n";
    for (int i = 0; i < keys.count; ++i)
        text += "| " + cell(keys.keys[i].key) + " | " + cell(keys.keys[i].does) + " |\n";
    text += "\n";
}

const char title_notes[] =
    "**Window title**: the status line; every status ends with \"F1: keys\" (in an empty "
    "folder it comes first). In the file menu the folder and how many pictures it holds; at "
    "DELETE the picture that would go and how many pictures of the folder were zoomed from "
    "it; in work mode the picture's name and its parent's, its depth (a deep picture: its "
    "level too), the palette shown (1 ... 6), the point under the crosshair as complex "
    "coordinates rounded to the digits its spacing tells apart (far down a deep picture, "
    "where they run to hundreds of places, the picture's centre plus the offset, as in "
    "(-0.75 + 2.5e-1003) + (0.1 - 7.5e-1003)i) and as x, y, the point spacing to three digits, smooth "
    "colour and its density when on, and at the end stop that D goes on (Ctrl+C copies the "
    "exact values as an orxtool line); what N found; while a zoom square is sized its side and the "
    "magnification it gives, then what the name field, the depth field and the questions "
    "after them ask and which keys answer; during a computation the cells finished of "
    "1,600 (a deep picture: the share done of the whole computation), the time elapsed and, once it can be told, the time left (the cells still to do "
    "at the average time the cells done took, waits in the interrupt menu left out); what "
    "colour cycling, the dipstick, a trace and the interrupt menu are doing and which keys "
    "go on; after a screenshot its file "
    "name, or why it was not saved. The mouse pointer hides after a few seconds without "
    "moving. The window cannot be smaller than 640 x 480; the screen fills it as far as its "
    "4:3 shape allows, crisp at every size.\n";

}  // namespace

std::string help_text(HelpScreen screen) {
    const ScreenKeys &keys = screens[screen];
    std::string text = std::string(keys.name) + ": " + keys.about;
    add_help_lines(text, keys);
    add_help_lines(text, window);
    return text;
}

// Composed once: the screens hand their help over at every key.
void use_help(HelpScreen screen) {
    static std::string texts[HELP_SCREENS];
    if (texts[screen].empty())
        texts[screen] = help_text(screen);
    platform_set_help(texts[screen].c_str());
}

std::string keys_markdown(void) {
    std::string text;
    for (const ScreenKeys &keys : screens)
        add_table(text, keys);
    add_table(text, window);
    return text + title_notes;
}
