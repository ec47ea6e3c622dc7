// The explorer's entry. It works in the current folder; the one argument it
// knows, --pictures-folder, is what the desktop entry passes, since a start
// from the desktop has the home folder as its current folder and would fill
// it with pictures. Any other argument is ignored. Standard output is line
// buffered so that messages arrive while the program runs.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "frame/frame.h"
#include "platform/platform.h"

namespace {

bool asks_for_pictures_folder(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--pictures-folder") == 0)
            return true;
    return false;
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
    if (asks_for_pictures_folder(argc, argv))
        enter_pictures_folder_or_end();
    orx_main();
}
