// The explorer's program as a user starts it from a terminal: --help and
// --version answer without a window, and without a display it says that
// it needs one and that orxtool does not, with nothing from the libraries
// beneath it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct ProgramRun {
    int status;          // the exit status, or -1 when it did not exit
    std::string output;  // standard output and standard error together
};

// orx with the arguments, stdin from /dev/null, in an environment of only
// PATH, HOME and the given variables (no display, no XDG_RUNTIME_DIR).
ProgramRun run_orx(const std::vector<std::string> &arguments, const std::vector<std::string> &environment) {
    std::string command = "cd \"${TMPDIR:-/tmp}\" && exec env -i PATH=/usr/bin:/bin HOME=\"$HOME\"";
    for (const std::string &variable : environment)
        command += " " + variable;
    command += " timeout 20 " + std::string(ORX_PROGRAM);
    for (const std::string &argument : arguments)
        command += " " + argument;
    command += " </dev/null 2>&1";
    ProgramRun run{-1, ""};
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Program, HelpAndVersionOpenNoWindow) {
    ProgramRun help = run_orx({"--help"}, {});
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_EQ(help.output.rfind("usage: orx [--pictures-folder]\n", 0), 0u) << help.output;
    EXPECT_NE(help.output.find("orxtool --help"), std::string::npos) << help.output;
    ProgramRun version = run_orx({"--pictures-folder", "--version"}, {});
    EXPECT_EQ(version.status, 0) << version.output;
    EXPECT_EQ(version.output.rfind("ORX ", 0), 0u) << version.output;
    EXPECT_EQ(version.output.find("Error"), std::string::npos) << version.output;
}

// With no display named, and with one that cannot be reached. SDL tries
// that one, and the D-Bus library it opens on the way keeps an allocation
// to the end that LeakSanitizer would report: not the program's own.
TEST(Program, WithoutADisplaySaysWhatItNeedsAndNothingElse) {
    for (const std::vector<std::string> &environment :
         {std::vector<std::string>{}, std::vector<std::string>{"DISPLAY=:77", "ASAN_OPTIONS=detect_leaks=0"}}) {
        const std::string shown = environment.empty() ? "no DISPLAY" : environment[0];
        ProgramRun run = run_orx({}, environment);
        EXPECT_EQ(run.status, 1) << shown << "\n" << run.output;
        EXPECT_EQ(run.output.rfind("2Error : no display to open a window on: the explorer needs a desktop", 0), 0u)
            << shown << "\n" << run.output;
        EXPECT_NE(run.output.find("orxtool works without one"), std::string::npos) << shown;
        EXPECT_EQ(run.output.find("XDG_RUNTIME_DIR"), std::string::npos) << shown << "\n" << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << shown << "\n" << run.output;
    }
}

}  // namespace
