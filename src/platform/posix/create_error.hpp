// The reasons an output file cannot be created, as every step of creating one gives them.
#pragma once

#include "platform/file_error.hpp"

#include <string>
#include <string_view>
#include <utility>

// Why path cannot be created: a failed call's errno, or a reason of its own.
inline FileError CreateError(const char* path, int errorNumber)
{
    return FileError::FromErrno(FileOperation::Create, path, errorNumber);
}
inline FileError CreateError(const char* path, FileError::Kind kind, std::string where = {},
                             std::string_view fileKind = {}, int errorNumber = 0)
{
    return {FileOperation::Create, path, kind, errorNumber, std::move(where), fileKind};
}
