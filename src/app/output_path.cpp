// Deriving the output path from the input path.
#include "app/output_path.hpp"

namespace {

// A final "." and the three letters given in lower case, in any case of its letters.
bool EndsWithInAnyCase(std::string_view path, std::string_view extension)
{
    if (path.size() < 4)
        return false;
    std::string_view end = path.substr(path.size() - 4);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return end[0] == '.' && lower(end[1]) == extension[0] && lower(end[2]) == extension[1] &&
           lower(end[3]) == extension[2];
}

} // namespace

void DeriveOutputPath(std::string& path)
{
    if (EndsWithInAnyCase(path, "pcb"))
        path.replace(path.size() - 3, 3, "ipc");
    else
        path += ".ipc";
}

std::string PreviewPath(std::string_view netlistPath)
{
    std::string path(netlistPath);
    if (EndsWithInAnyCase(path, "ipc"))
        path.replace(path.size() - 3, 3, "svg");
    else
        path += ".svg";
    return path;
}

std::string_view OutputFileName(std::string_view outputPath)
{
    std::size_t backslash = outputPath.rfind('\\');
    return backslash == std::string_view::npos ? outputPath : outputPath.substr(backslash + 1);
}
