// What the harness offers on POSIX systems alone: resource limits, signals, a terminal.
#pragma once

#include "e2e/harness.hpp"

#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace e2e {

// Runs the converter in workingFolder on argument, with standard output and
// standard error both on one new terminal and LC_ALL=C; the terminal's bytes
// come back whole in standardOutput.
RunResult RunOnTerminal(const std::filesystem::path& workingFolder, const std::string& argument);
// The same with these arguments, and these variables set on top of the test's environment.
RunResult RunOnTerminal(const std::filesystem::path& workingFolder, const std::vector<std::string>& args,
                        const std::vector<std::pair<std::string, std::string>>& environment);

} // namespace e2e
