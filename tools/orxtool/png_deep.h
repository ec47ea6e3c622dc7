// orxtool png FILE.orxd: the command's road for deep picture files.
#pragma once

// The arguments as png takes them (FILE.orxd [OUT.png|-] and the options of
// png_of_deep_file's help in usage); an exit status.
int png_of_deep_file(const char *usage, int argc, char **argv);
