// What ends a conversion, or the whole call, short of its work: one value for
// each way, and the one table that gives each its outcome line and exit status.
#pragma once

#include "platform/console.hpp"
#include "platform/expected.hpp"
#include "platform/file_error.hpp"
#include "reader/board_failure.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

// The exit statuses. Callers of the one-argument form rely on 1 for every
// run-level outcome, success included; with options or several files, success is 0.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRunEnded = 1;
inline constexpr int kExitParseError = 2;
inline constexpr int kExitOutOfMemory = 3;
inline constexpr int kExitUsage = 64; // EX_USAGE

namespace failure {

// A file that could not be opened, read, created or written: the platform's own description.
struct File {
    FileError error;
};
// A malformed parameter: the first one's description, told by then with its place.
struct Parse {
    const char* description;
};
// A board that --strict-columns cannot write: why, in a few words.
struct StrictRefusal {
    std::string why;
};
// The input is no board this program reads (never Unreadable, which is a File failure).
struct Board {
    BoardFailure kind;
    std::uint32_t version = 0; // WrongVersion: the major version found
};
// The input ended inside the header: nothing in it converts right.
struct HeaderIncomplete {};
// Read to its end into records no tester can use.
struct NoUsableNetlist {};
// --fatal-warnings, and a warning was told.
struct Warned {};
struct OutOfMemory {};
// The run plan refused the file: an output would replace an input or another output.
struct NotConverted {
    std::string why;
};
// A conventional command line that cannot be carried out: what is wrong.
struct Usage {
    std::string what;
};

} // namespace failure

using Failure = std::variant<failure::File, failure::Parse, failure::StrictRefusal, failure::Board,
                             failure::HeaderIncomplete, failure::NoUsableNetlist, failure::Warned,
                             failure::OutOfMemory, failure::NotConverted, failure::Usage>;

// A T, or the failure that left none.
template <typename T>
using Result = Expected<T, Failure>;

struct FailureTold {
    int status = kExitRunEnded;
    // The diagnostics told it already, located or with its reason: the
    // conventional form need not name it again.
    bool onDiagnostics = false;
};

// Prints the failure's outcome lines on console, and gives its exit status and
// whether the diagnostics told it already.
FailureTold TellOutcome(Console& console, const Failure& failure);
