// Where a diagnostic points: a physical line and column of the data file, and the excerpt shown under it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct SourceLocation {
    static constexpr std::size_t kShownWidth = 100; // excerpt characters around the caret, at most
    static constexpr std::size_t kRoom = kShownWidth + 2 * 3 + 4; // "..." either side, one escape more

    std::uint64_t line = 0;   // physical line, 1-based; 0 for the file as a whole
    std::uint64_t column = 0; // byte of that line, 1-based
    // The physical line around the byte, clipped to kShownWidth with "..." where
    // cut, bytes outside printable ASCII as \xNN; caret is the place of the
    // byte in it. Empty when the line is not at hand.
    char excerpt[kRoom] = {};
    std::size_t excerptLength = 0;
    std::size_t caret = 0;

    std::string_view Excerpt() const { return {excerpt, excerptLength}; }
};

// A place known only by its line and column, without an excerpt.
inline SourceLocation LineAndColumn(std::uint64_t line, std::uint64_t column)
{
    SourceLocation at;
    at.line = line;
    at.column = column;
    return at;
}
