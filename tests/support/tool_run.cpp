// The tool runs through the shell so that tests can quote and redirect as a
// user would; its output is captured in files of the test's folder.
#include "support/tool_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "support/harness.h"

std::string text_of(const std::string &path) {
    std::vector<uint8_t> bytes = read_file_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

ToolRun orxtool(std::string arguments) {
    std::string prefix;
    if (arguments.rfind("--timeout-- ", 0) == 0) {
        prefix = "timeout 10 ";
        arguments.erase(0, 12);
    }
    std::string command = prefix + std::string(ORX_BINARY_DIR) + "/orxtool " + arguments +
                          " > tool.out 2> tool.err";
    int raw = std::system(command.c_str());
    ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text_of("tool.out"), text_of("tool.err")};
    std::filesystem::remove("tool.out");
    std::filesystem::remove("tool.err");
    return run;
}
