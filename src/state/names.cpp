// The name-copy rules and the typed-name rule.
#include "state/names.h"

#include <cstring>

void copy_name_keeping_tail(char destination[NAME_SIZE], const char *source) {
    size_t length = strnlen(source, NAME_SIZE - 1);
    std::memcpy(destination, source, length);
    destination[length] = 0;
}

void copy_name_zero_filled(char destination[NAME_SIZE], const char *source) {
    std::memset(destination, 0, NAME_SIZE);
    std::memcpy(destination, source, strnlen(source, NAME_SIZE - 1));
}

bool typed_name_takes(int character, int16_t position) {
    if (character < 32 || character > 126 || character == '/' || character == '\\')
        return false;
    return character != '.' || position > 0;
}
