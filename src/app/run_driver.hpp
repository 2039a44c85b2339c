// One run: banner, command line, input, board, netlist, outcome.
#pragma once

#include "app/failure.hpp" // the exit statuses
#include "platform/console.hpp"
#include "platform/file_system.hpp"
#include "reader/section_cut.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// args holds the program's name and its arguments. Prints the run's outcome on
// console and its diagnostics on errors, all of them before the outcome's last
// line, and returns the exit status. The files are the ones on disk unless given.
int RunDriver(std::span<const char* const> args, Console& console, Console& errors);
int RunDriver(std::span<const char* const> args, Console& console, Console& errors, FileSystem& files);
// The same with the input cut for two threads where cut says (tests move it).
int RunDriver(std::span<const char* const> args, Console& console, Console& errors, FileSystem& files,
              const SectionCut& cut);

// The same run in memory: the input's bytes in, the netlist's bytes out (none
// when the run fails). outputFileName, which ends in ".ipc", is the name the
// title line and the success message carry; the input is opened by the path
// that gives that name. The diagnostics go to errors, or nowhere.
int ConvertBytes(std::string_view input, std::string_view outputFileName, Console& console, Console& errors,
                 std::optional<std::string>& output);
int ConvertBytes(std::string_view input, std::string_view outputFileName, Console& console,
                 std::optional<std::string>& output);
