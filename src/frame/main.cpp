// The explorer's entry. It works in the current folder; the one argument it
// knows, --pictures-folder, is what the desktop entry passes, since a start
// from the desktop has the home folder as its current folder and would fill
// it with pictures. --help and --version are answered on standard output
// before any window is opened. Any other argument is ignored. Standard
// output is line buffered so that messages arrive while the program runs.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "frame/frame.h"
#include "platform/platform.h"
#include "store/picture_text.h"

namespace {

const char usage[] =
    "usage: orx [--pictures-folder]\n"
    "\n"
    "The keyboard-driven explorer of the Mandelbrot set, in a window on the\n"
    "desktop (X11 or Wayland): it needs a display. It works in the current\n"
    "folder, where its pictures are NAME.orx files; F1 shows the keys.\n"
    "\n"
    "  --pictures-folder  work in ORX inside the user's pictures folder\n"
    "  --help, --version  this text, or the version, and no window\n"
    "\n"
    "orxtool computes, describes and exports the same pictures without a window\n"
    "or a display (orxtool --help). See orx(6).\n";

bool asks_for(int argc, char **argv, const char *option) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

// --help or --version: the answer, and the end.
bool answered(int argc, char **argv) {
    if (asks_for(argc, argv, "--help") || asks_for(argc, argv, "-h"))
        std::fputs(usage, stdout);
    else if (asks_for(argc, argv, "--version"))
        std::printf("%s\n", orx_software);
    else
        return false;
    return true;
}

void enter_pictures_folder_or_end(void) {
    char folder[PATH_MAX];
    if (enter_user_pictures_folder(folder, sizeof folder))
        return;
    int error = errno;
    char message[PATH_MAX + 100];
    std::snprintf(message, sizeof message, "ORX cannot make or enter its pictures folder '%s': %s\n",
                  folder, std::strerror(error));
    platform_print(message);
    platform_exit(1);
}

}  // namespace

int main(int argc, char **argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    if (answered(argc, argv))
        return 0;
    if (asks_for(argc, argv, "--pictures-folder"))
        enter_pictures_folder_or_end();
    orx_main();
}
