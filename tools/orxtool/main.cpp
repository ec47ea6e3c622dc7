// orxtool: the explorer's engine and picture files from the command line,
// on the headless backend (no window): make pictures, describe them, and
// take them out of ORX as images, palettes, trails and movies.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "engine/workers.h"
#include "exits.h"
#include "orxtool.h"
#include "platform/platform.h"

namespace {

// Each command in the program's help: the usage lines of its own help,
// every option with them, and what it does (indented less than the lines
// that go on under a usage line).
struct Summary {
    const Command *command;
    const char *does;
};
const Summary summaries[] = {
    {&new_command, "compute the overview picture as all.orx"},
    {&zoom_command, "compute a child picture of PARENT"},
    {&at_command, "compute a picture from coordinates, or from the parameters in a PNG"},
    {&info_command, "describe a picture file or a PNG"},
    {&png_command, "export a picture as a PNG, any size"},
    {&palette_command, "write a palette as a colour map file"},
    {&trail_command, "the chain from the overview as one image"},
    {&movie_command, "a zoom movie along the chain"},
    {&deep_command, "a picture past the end stop, any depth"},
    {&nucleus_command, "the centre of the minibrot of lowest period in a square,\n"
                       "    for a deep zoom to aim at"},
    {&keys_command, "the key tables of every screen (Markdown)"},
};

const char usage_head[] =
    "usage: orxtool COMMAND [ARGUMENTS]\n"
    "\n"
    "The explorer's engine and picture files without a window.\n"
    "\n"
    "commands:\n";

const char usage_tail[] =
    "\n"
    "options:\n"
    "  --threads N    iterate on N threads, 1 ... 256 (default: ORX_THREADS, else one\n"
    "                 per CPU this process may run on); the files are the same for any N\n"
    "\n"
    "'orxtool COMMAND --help' tells more. Exit status: 0 done, 1 failed, 2 usage error.\n";

// The usage lines at the head of a command's help ("usage: orxtool png ...",
// "       orxtool at --from ...", and the lines that go on under them), moved
// to the margin of the list.
std::string usage_lines(const char *usage) {
    const std::string first = "usage: orxtool ", again = "       orxtool ";
    std::string text, all = usage;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\n', at);
        std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.empty())
            break;
        if (line.rfind(first, 0) == 0 || line.rfind(again, 0) == 0)
            line = line.substr(first.size());
        else
            line = line.substr(std::min(line.find_first_not_of(' '), first.size()));
        text += "  " + line + "\n";
        at = end == std::string::npos ? all.size() : end + 1;
    }
    return text;
}

const char *program_usage(void) {
    static std::string text;
    if (text.empty()) {
        text = usage_head;
        for (const Summary &s : summaries)
            text += usage_lines(s.command->usage) + "    " + s.does + "\n";
        text += usage_tail;
    }
    return text.c_str();
}

bool is_help(const char *argument) {
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

bool asks_for_help(int argc, char **argv) {
    for (int i = 0; i < argc; ++i)
        if (is_help(argv[i]))
            return true;
    return false;
}

// Takes "--threads N" out of the arguments, wherever it stands, and sets
// the thread count; false when N is not 1 ... WORKER_MAX.
bool take_threads_option(int &argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") != 0)
            continue;
        int16_t threads;
        if (i + 1 == argc || !parse_number(argv[i + 1], 1, WORKER_MAX, threads))
            return false;
        set_worker_threads(threads);
        for (int k = i; k + 2 <= argc; ++k)
            argv[k] = argv[k + 2];
        argc -= 2;
        --i;
    }
    return true;
}

int run_command(int argc, char **argv) {
    if (!take_threads_option(argc, argv))
        return usage_error(program_usage(), "--threads takes a number 1 ... 256", "");
    if (argc < 2)
        return usage_error(program_usage(), "no command given", "");
    if (is_help(argv[1])) {
        std::fputs(program_usage(), stdout);
        return EXIT_DONE;
    }
    for (const Summary &summary : summaries) {
        const Command *command = summary.command;
        if (std::strcmp(argv[1], command->name) != 0)
            continue;
        if (asks_for_help(argc - 2, argv + 2)) {
            std::fputs(command->usage, stdout);
            return EXIT_DONE;
        }
        // A buffer that cannot be had (a render under a memory limit) ends the
        // command as any failure does, its temporary files removed.
        try {
            return command->run(argc - 2, argv + 2);
        } catch (const std::bad_alloc &) {
            discard_unfinished_writes();
            return failure("not enough memory for ", command->name);
        }
    }
    return usage_error(program_usage(), "unknown command: ", argv[1]);
}

// What a command printed is lost when standard output cannot take it (a full
// disk, /dev/full, a closed pipe): the run fails with the system's reason,
// whatever the command said.
int check_standard_output(int status) {
    errno = 0;
    bool failed = std::fflush(stdout) != 0;
    failed = std::ferror(stdout) != 0 || failed;
    if (!failed)
        return status;
    std::fprintf(stderr, "orxtool: cannot write standard output: %s\n",
                 errno != 0 ? std::strerror(errno) : "a write failed");
    std::clearerr(stdout);
    return status == EXIT_DONE ? EXIT_FAILED : status;
}

}  // namespace

int orxtool_main(int argc, char **argv) { return check_standard_output(run_command(argc, argv)); }

#ifndef ORXTOOL_NO_MAIN
namespace {

// Ctrl+C, kill or a closed terminal in the middle of a write removes the
// file being made, whatever the command; the status is the shell's 128 + N.
// Files being published together take their names first.
void end_on_signal(int signal_number) {
    if (!signal_may_end_now(signal_number))
        return;
    discard_unfinished_writes();
    _exit(128 + signal_number);
}

}  // namespace

// A signal ignored from the start (nohup, a background job) stays ignored.
// Standard output off a terminal keeps what a command prints until the end
// (commands print far less than its buffer), so that a write that fails
// does so in the last flush, which still knows the system's reason; it is
// closed here, where a failure can still change the status.
int main(int argc, char **argv) {
    static char output_buffer[1 << 16];
    if (!isatty(STDOUT_FILENO))
        std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        if (std::signal(signal_number, end_on_signal) == SIG_IGN)
            std::signal(signal_number, SIG_IGN);
    int status = orxtool_main(argc, argv);
    if (std::fclose(stdout) != 0 && status == EXIT_DONE) {
        std::fprintf(stderr, "orxtool: cannot write standard output: %s\n", std::strerror(errno));
        status = EXIT_FAILED;
    }
    return status;
}
#endif
