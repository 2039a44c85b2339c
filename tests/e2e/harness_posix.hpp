// What the harness offers on POSIX systems alone: resource limits, signals, a terminal.
#pragma once

#include "e2e/harness.hpp"

#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>

namespace e2e {

// Runs the converter in workingFolder on argument, with standard output and
// standard error both on one new terminal and LC_ALL=C; the terminal's bytes
// come back whole in standardOutput.
RunResult RunOnTerminal(const std::filesystem::path& workingFolder, const std::string& argument);

} // namespace e2e
