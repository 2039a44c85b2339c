// A POSIX access control list in the kernel's form, for tests that set one with setxattr.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace acl {

enum Tag : std::uint32_t { kOwner = 0x01, kGroupOwner = 0x04, kGroup = 0x08, kMask = 0x10, kOthers = 0x20 };
inline constexpr std::uint32_t kNoId = ~0u;

// A version, then entries of tag, permissions (rwx as 4, 2, 1) and id.
inline std::string Bytes(std::initializer_list<std::array<std::uint32_t, 3>> entries)
{
    std::string bytes;
    auto put = [&](std::uint32_t value, int size) {
        for (int byte = 0; byte < size; ++byte)
            bytes += static_cast<char>((value >> (8 * byte)) & 0xFF);
    };
    put(2, 4);
    for (const auto& [tag, permissions, id] : entries) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    }
    return bytes;
}

} // namespace acl
