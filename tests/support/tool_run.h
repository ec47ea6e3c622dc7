// Running the real orxtool binary from a test, its status and output captured.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ToolRun {
    int status;
    std::string out, err;
};

// Runs orxtool in the test's folder with the arguments as given to a shell.
// "--timeout-- " in front ends a run that hangs after 10 s (status 124).
ToolRun orxtool(std::string arguments);

std::string text_of(const std::string &path);
