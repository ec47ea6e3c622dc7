// The remake line: orxtool at takes a square's centre and side, and places
// its corner with centred_left and centred_top; the centre given here is the
// one that gives the picture's own corner back through those very sums.
// The depth and the name are the picture's; the step follows from the span
// as everywhere, so a root picture is made again to the byte, and any other
// with the same points and counts.
#include "ui/remake.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "engine/region.h"
#include "platform/platform.h"
#include "state/end_stop.h"
#include "state/geometry.h"
#include "state/state.h"
#include "ui/shown_picture.h"
#include "ui/status.h"

namespace {

const char picture_extension[] = ".orx";

const char deep_extension[] = ".orxd";

// current_name without its extension, as at takes NAME.
std::string picture_name(void) {
    std::string name(current_name, strnlen(current_name, NAME_SIZE));
    for (const char *extension : {deep_extension, picture_extension}) {
        size_t length = std::strlen(extension);
        if (name.size() > length && strcasecmp(name.c_str() + name.size() - length, extension) == 0) {
            name.resize(name.size() - length);
            break;
        }
    }
    return name;
}

// A name with a blank or a character a shell reads goes in single quotes.
std::string shell_word(const std::string &word) {
    bool plain = !word.empty();
    for (char c : word)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("._-+,=", c) != nullptr);
    if (plain)
        return word;
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

RemakeKind remake_line(std::string &line) {
    const PictureHeader &h = picture_header;
    long double re, im;
    bool exact = centre_of_square(h.left, h.top, h.span, &re, &im);
    line = "orxtool at " + shortest_decimal(re) + " " + shortest_decimal(im) + " " +
           shortest_decimal(h.span) + " " + std::to_string(h.depth) + " " + shell_word(picture_name());
    if (!(h.span > 0 && h.span <= SPAN_MAX) || at_end_stop(h.step))
        return REMAKE_REFUSED;
    return exact ? REMAKE_EXACT : REMAKE_NEAREST;
}

std::string deep_remake_line(void) {
    int x0, y0, side;
    shown_origin(&x0, &y0, &side);
    std::string parent = shown_parent();
    return "orxtool deep --from " + shell_word(parent) + " " + std::to_string(x0) + " " + std::to_string(y0) +
           " " + std::to_string(side) + " " + std::to_string(shown_depth()) + " " +
           shell_word(picture_name() + ".png");
}

// The square of DEEP_STEP_SIDE points about (x, y), moved in where it would
// reach past the picture, so that deep --from always takes it.
std::string deep_step_line(int16_t x, int16_t y) {
    auto corner = [](int16_t v) {
        int c = v - DEEP_STEP_SIDE / 2;
        return c < 0 ? 0 : c > LAST_POINT - DEEP_STEP_SIDE ? LAST_POINT - DEEP_STEP_SIDE : c;
    };
    std::string name = picture_name();
    std::string file(current_name, strnlen(current_name, NAME_SIZE));
    return "orxtool deep --from " + shell_word(file) + " " + std::to_string(corner(x)) +
           " " + std::to_string(corner(y)) + " " + std::to_string(DEEP_STEP_SIDE) + " " +
           std::to_string(picture_header.depth) + " " + shell_word(name + "-deep.png");
}

void copy_remake_line(int16_t x, int16_t y) {
    std::string line;
    RemakeKind kind;
    if (shown_is_deep()) {
        line = deep_remake_line();
        kind = REMAKE_EXACT;
    } else if (at_end_stop(picture_header.step)) {
        line = deep_step_line(x, y);
        kind = REMAKE_DEEP_STEP;
    } else {
        kind = remake_line(line);
    }
    platform_set_clipboard(line.c_str());
    status_copied(line, kind);
}
