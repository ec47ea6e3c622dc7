// orxtool's commands as one call, for its main and for the fuzz target,
// which runs them in its own process.
#pragma once

// argv[0] is the program, argv[1] the command; the exit status.
int orxtool_main(int argc, char **argv);
