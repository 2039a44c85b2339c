// Keys under which two paths of one file meet.
#include "app/file_collisions.hpp"

#include <filesystem>

namespace {

std::string Normalised(std::string_view path)
{
    return std::filesystem::path(path).lexically_normal().string();
}

} // namespace

std::string FileCollisions::KeyOf(std::string_view path) const
{
    std::optional<FileIdentity> identity = files_.Identify(path);
    if (!identity)
        return "path " + Normalised(path);
    std::string key = "file " + std::to_string(identity->volume) + ":" + std::to_string(identity->file);
    if (!identity->name.empty())
        key += "/" + identity->name;
    return key;
}

void FileCollisions::AddInput(std::string_view path)
{
    inputs_.emplace(KeyOf(path), path);
}

std::optional<std::string_view> FileCollisions::InputAt(std::string_view path) const
{
    auto found = inputs_.find(KeyOf(path));
    if (found == inputs_.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string_view> FileCollisions::OutputAt(std::string_view path) const
{
    auto found = outputs_.find(KeyOf(path));
    if (found == outputs_.end())
        return std::nullopt;
    return found->second;
}

void FileCollisions::ClaimOutput(std::string_view path)
{
    outputs_.emplace(KeyOf(path), Normalised(path));
}
