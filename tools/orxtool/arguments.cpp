// The argument readers of arguments.h.
#include "arguments.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/platform.h"
#include "state/names.h"
#include "store/extended_text.h"

bool parse_number(const char *text, long low, long high, int16_t &value) {
    long n = 0;
    if (!long_from_decimal(text, low, high, n))
        return false;
    value = static_cast<int16_t>(n);
    return true;
}

bool ends_with_extension(const char *name, const char *extension) {
    size_t n = std::strlen(name), e = std::strlen(extension);
    return n >= e && strcasecmp(name + n - e, extension) == 0;
}

// What the zoom dialogue's name field would take.
bool typed_name(const char *text, char name[NAME_SIZE]) {
    size_t n = std::strlen(text);
    if (ends_with_extension(text))
        n -= 4;
    if (n == 0 || n > TYPED_NAME_CHARS)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!typed_name_takes(static_cast<unsigned char>(text[i]), static_cast<int16_t>(i)))
            return false;
    std::memcpy(name, text, n);
    std::strcpy(name + n, ".orx");
    return true;
}

void find_picture(char *path) { file_find_path(path); }

// The file operations take plain names in the current folder.
const char *enter_folder_of(char *path) {
    find_picture(path);
    char *slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return path;
    *slash = 0;
    const char *folder = slash == path ? "/" : path;
    if (chdir(folder) != 0) {
        std::fprintf(stderr, "orxtool: cannot enter the folder '%s': %s\n", folder, std::strerror(errno));
        return nullptr;
    }
    return slash + 1;
}

bool absolute_path(const char *given, char path[PATH_MAX]) {
    if (given[0] == '/')
        return std::snprintf(path, PATH_MAX, "%s", given) < PATH_MAX;
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr)
        return false;
    return std::snprintf(path, PATH_MAX, "%s/%s", here, given) < PATH_MAX;
}

bool take_force(int &argc, char **argv) {
    bool force = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--force") == 0)
            force = true;
        else
            argv[kept++] = argv[i];
    argc = kept;
    return force;
}
