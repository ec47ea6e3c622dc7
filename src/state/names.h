// The rules for picture names: the two ways a name is copied into a 20-byte
// name field, and which characters a typed name may hold.
#pragma once

#include <cstdint>

#include "state/state.h"

// As strcpy would, cut to 19 characters: the bytes after the terminator
// stay as they were, and they reach the file with the field.
void copy_name_keeping_tail(char destination[NAME_SIZE], const char *source);
// Cut to 19 characters and zero-filled to the end of the field.
void copy_name_zero_filled(char destination[NAME_SIZE], const char *source);

// A name typed for a new picture names a file of the current folder only,
// and not a hidden one: printable characters without a path separator, no
// '.' first, at most TYPED_NAME_CHARS of them before ".orx".
constexpr int16_t TYPED_NAME_CHARS = 15;
bool typed_name_takes(int character, int16_t position);
