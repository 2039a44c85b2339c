// Where a diagnostic points: a physical line and column of the data file, and the excerpt shown under it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct SourceLocation {
    static constexpr std::size_t kShownWidth = 100; // excerpt columns around the caret, at most
    // A column takes at most four bytes (a byte as \xNN, or a UTF-8 character
    // shown as it is); "..." either side, one escape more.
    static constexpr std::size_t kRoom = 4 * kShownWidth + 2 * 3 + 4;

    std::uint64_t line = 0;   // physical line, 1-based; 0 for the file as a whole
    std::uint64_t column = 0; // byte of that line, 1-based
    // The physical line around the byte, clipped to kShownWidth with "..." where
    // cut, bytes not shown as they are as \xNN; caret is the column of the
    // byte in it, counted in characters as shown. Empty when the line is not at hand.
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
