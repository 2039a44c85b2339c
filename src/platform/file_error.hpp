// Why a file could not be opened, read, created or written: the step, the path and the reason.
#pragma once

#include "platform/expected.hpp"

#include <string>
#include <string_view>

// The step on a file that failed.
enum class FileOperation { Open, Read, Create, Write };

struct FileError {
    enum class Kind {
        System,            // errorNumber says why; nothing does when it is 0
        NoTemporaryFile,   // no file can be made in the folder where, beside the target; errorNumber says why
        UnsafeLink,        // where is a link in a sticky folder that others may write: not followed
        PlantedFile,       // the target is another user's file or FIFO in such a folder: not written
        Unwritable,        // the target is a file of a kind never written: fileKind names it
        FifoWithoutReader, // the target is a FIFO that nobody reads
        IsTheInput,        // the output's path names the input where, by a link or a second name
        HeldOpen,          // another program has the file open and does not let it be replaced (Windows)
        AccessNotKept,     // who may use the replaced file (its ACL) cannot be carried over; errorNumber says why
    };

    FileOperation operation = FileOperation::Open;
    std::string path; // as the caller named the file
    Kind kind = Kind::System;
    int errorNumber = 0;       // an errno value
    std::string where;         // the folder, the link or the input, as the path names it
    std::string_view fileKind; // for Unwritable: "a block device", "a socket"

    // A failed system call's, with the errno it left.
    static FileError FromErrno(FileOperation operation, std::string path, int errorNumber)
    {
        return {operation, std::move(path), Kind::System, errorNumber, {}, {}};
    }
};

// What an operation on a file gives: its result, or why there is none.
template <typename T>
using FileResult = Expected<T, FileError>;
