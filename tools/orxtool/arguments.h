// Reading a command's arguments: numbers within their range, picture names
// as the zoom dialogue takes them, paths and the folders they lead to, and
// the --force option.
#pragma once

#include <climits>
#include <cstdint>

#include "state/state.h"


// A decimal integer low ... high, nothing before or after it (a long one:
// long_from_decimal of store/extended_text.h).
bool parse_number(const char *text, long low, long high, int16_t &value);
bool ends_with_extension(const char *name, const char *extension = ".orx");
// What the zoom dialogue's name field accepts, made into NAME.orx.
bool typed_name(const char *text, char name[NAME_SIZE]);
// A picture the user named (an .orx picture or a PNG, with any folders
// before it), found in place as the explorer finds names: as given, else the
// one file of its folder whose name matches ignoring case (file_find_path).
// Every command finds the pictures it reads this way.
void find_picture(char *path);
// Finds the picture, goes to its folder and returns its name there
// (nullptr: failed).
const char *enter_folder_of(char *path);
// An output path made absolute against the starting folder, so that it
// still names the same file after enter_folder_of.
bool absolute_path(const char *given, char path[PATH_MAX]);
// Takes "--force" out of the arguments, wherever it stands; the others keep
// their order. Returns whether it was there.
bool take_force(int &argc, char **argv);
