// The messages of exits.h, each one line on standard error.
#include "exits.h"

#include <cstdio>

#include "platform/platform.h"
#include "printable.h"
#include "state/end_stop.h"

namespace {

// A command's usage lines (its text up to the first blank line) and where
// the rest is, so that the problem stays on a terminal's screen above them;
// the program's own usage, the list of commands, whole.
std::string usage_lines(const char *usage) {
    const std::string text = usage, prefix = "usage: orxtool ";
    size_t end = text.find("\n\n");
    if (text.rfind(prefix, 0) != 0 || end == std::string::npos)
        return text;
    std::string command = text.substr(prefix.size(), text.find_first_of(" \n", prefix.size()) - prefix.size());
    if (command == "COMMAND")
        return text;
    return text.substr(0, end + 1) + "('orxtool " + command + " --help' tells more)\n";
}

}  // namespace

int usage_error(const char *usage, const char *problem, const char *what) {
    std::fprintf(stderr, "orxtool: %s%s\n\n%s", problem, what, usage_lines(usage).c_str());
    return EXIT_USAGE;
}

int failure(const char *problem, const char *what) {
    std::fprintf(stderr, "orxtool: %s%s\n", problem, what);
    return EXIT_FAILED;
}

int cannot_write(const char *what) {
    std::fprintf(stderr, "orxtool: cannot write %s: %s\n", what, file_error());
    return EXIT_FAILED;
}

int refusal(const char *problem, const char *what) {
    failure(problem, what);
    return EXIT_USAGE;
}

int end_stop_failure(const char *why, const std::vector<std::string> &deep_words) {
    failure(end_stop_message, why);
    if (deep_words.empty())
        return EXIT_FAILED;
    std::string line = "orxtool deep";
    for (const std::string &word : deep_words) {  // appended: GCC 12 -O3 warns of " " + std::string
        line += ' ';
        line += shell_word(word);
    }
    std::fprintf(stderr, "orxtool: past it, deep pictures go on:\n  %s\n", line.c_str());
    return EXIT_FAILED;
}
