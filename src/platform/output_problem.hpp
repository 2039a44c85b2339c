// Why an output file could not be created or put in place.
#pragma once

#include <string>
#include <string_view>

struct OutputProblem {
    enum class Kind {
        None,
        System,          // error says why
        NoTemporaryFile, // no file can be made in folder beside the target; error says why
        UnsafeLink,      // link lies in a sticky folder that others may write, and was not followed
        Unwritable,      // the target is a file of a kind never written: kind names it
        FifoWithoutReader,
    };

    Kind kind = Kind::None;
    int error = 0;          // an errno value
    std::string where;      // the folder or the link, as the path names it
    std::string_view what;  // for Unwritable: "a block device", "a socket"

    static OutputProblem FromErrno(int error) { return {Kind::System, error, {}, {}}; }
};
