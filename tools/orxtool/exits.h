// orxtool's exit statuses and the one-line messages that go with them: every
// command reports a failure, a refusal or a usage error through these, so
// that each reads "orxtool: ..." on standard error.
#pragma once

#include <string>
#include <vector>

enum { EXIT_DONE = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

// "PROBLEMWHAT", a blank line and the command's usage lines with where its
// help is, or the program's usage whole (EXIT_USAGE).
int usage_error(const char *usage, const char *problem, const char *what);
// "PROBLEMWHAT" (EXIT_FAILED).
int failure(const char *problem, const char *what);
// "cannot write WHAT: <the system's reason>" (EXIT_FAILED).
int cannot_write(const char *what);
// Arguments that are well formed but would destroy a file (EXIT_USAGE).
int refusal(const char *problem, const char *what);
// The end stop reached: its message with why, then the orxtool deep
// command that makes the same square past it, each word quoted for the
// shell where it needs it, on a line of its own ready to paste (none when
// deep_words is empty) (EXIT_FAILED).
int end_stop_failure(const char *why, const std::vector<std::string> &deep_words);
