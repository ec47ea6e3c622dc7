// The user's own folder for pictures, for a start from the desktop: there the
// current folder is the home folder, and every picture is a file of the
// current folder, so the explorer moves into "ORX" inside the user's pictures
// folder (as the desktop's user-dirs.dirs names it, else ~/Pictures) first.
#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *home_folder(void) {
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    struct passwd *entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_dir : nullptr;
}

// Whether a and b name the same folder, trailing slashes aside.
bool same_folder(const char *a, const char *b) {
    size_t na = std::strlen(a), nb = std::strlen(b);
    while (na > 1 && a[na - 1] == '/')
        --na;
    while (nb > 1 && b[nb - 1] == '/')
        --nb;
    return na == nb && std::strncmp(a, b, na) == 0;
}

// The value of XDG_PICTURES_DIR in a line of user-dirs.dirs: a quoted path
// that is absolute or starts with $HOME, backslash escapes taken literally.
bool pictures_entry(const char *line, const char *home, char *folder, size_t size) {
    static const char key[] = "XDG_PICTURES_DIR=\"";
    line += std::strspn(line, " \t");
    if (std::strncmp(line, key, sizeof key - 1) != 0)
        return false;
    const char *value = line + sizeof key - 1;
    char path[PATH_MAX];
    size_t n = 0;
    if (std::strncmp(value, "$HOME", 5) == 0 && (value[5] == '/' || value[5] == '"')) {
        int length = std::snprintf(path, sizeof path, "%s", home);
        if (length < 0 || static_cast<size_t>(length) >= sizeof path)
            return false;
        n = static_cast<size_t>(length);
        value += 5;
    } else if (value[0] != '/') {
        return false;
    }
    for (; *value != '"' && *value != '\0' && n + 1 < sizeof path; ++value) {
        if (*value == '\\' && value[1] != '\0')
            ++value;
        path[n++] = *value;
    }
    if (*value != '"')
        return false;
    path[n] = '\0';
    return std::snprintf(folder, size, "%s", path) < static_cast<int>(size);
}

// The desktop's pictures folder; a folder set to the home folder itself
// means the user switched it off, and ~/Pictures serves.
void pictures_folder(const char *home, char *folder, size_t size) {
    std::snprintf(folder, size, "%s/Pictures", home);
    char dirs[PATH_MAX];
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        std::snprintf(dirs, sizeof dirs, "%s/user-dirs.dirs", config);
    else
        std::snprintf(dirs, sizeof dirs, "%s/.config/user-dirs.dirs", home);
    FILE *file = std::fopen(dirs, "r");
    if (file == nullptr)
        return;
    char line[PATH_MAX + 64], found[PATH_MAX];
    while (std::fgets(line, sizeof line, file) != nullptr)
        if (pictures_entry(line, home, found, sizeof found) && !same_folder(found, home))
            std::snprintf(folder, size, "%s", found);
    std::fclose(file);
}

// mkdir -p: every missing folder on the way is made.
bool make_folders(char *path) {
    for (char *slash = std::strchr(path + 1, '/');; slash = std::strchr(slash + 1, '/')) {
        if (slash != nullptr)
            *slash = '\0';
        bool made = mkdir(path, 0777) == 0 || errno == EEXIST;
        if (slash != nullptr)
            *slash = '/';
        if (!made)
            return false;
        if (slash == nullptr)
            return true;
    }
}

}  // namespace

bool enter_user_pictures_folder(char *folder, size_t size) {
    if (size > 0)
        folder[0] = '\0';
    const char *home = home_folder();
    if (home == nullptr || size < 2) {
        errno = ENOENT;
        return false;
    }
    char path[PATH_MAX];
    pictures_folder(home, path, sizeof path);
    int n = std::snprintf(folder, size, "%s/ORX", path);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        errno = ENAMETOOLONG;
        return false;
    }
    return make_folders(folder) && chdir(folder) == 0;
}
