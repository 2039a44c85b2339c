// The run's files on disk or in memory.
#include "platform/file_system.hpp"

#include <unistd.h>

FileSystem::FileSystem(std::string_view inputBytes, std::optional<std::string>& netlist)
    : inputBytes_(inputBytes), netlist_(&netlist)
{
    netlist.reset();
}

std::optional<TextInput> FileSystem::OpenInput(const char* path)
{
    if (inputBytes_)
        return TextInput::FromBytes(*inputBytes_);
    return TextInput::Open(path);
}

std::optional<TextOutput> FileSystem::CreateOutput(const char* path)
{
    if (netlist_) {
        written_.clear();
        return TextOutput::ToBytes(written_);
    }
    return TextOutput::Create(path);
}

bool FileSystem::FinishOutput(TextOutput& output, const char* path)
{
    bool written = output.Close();
    if (netlist_) {
        if (written)
            *netlist_ = std::move(written_);
        return written;
    }
    if (!written)
        ::unlink(path); // never leave a cut-short netlist behind
    return written;
}
