// Did-you-mean: the known name that an unknown one was most likely meant to be.
#pragma once

#include <span>
#include <string_view>

// The known name that name differs from only in letter case or by few edits
// (insert, delete, replace or swap two neighbours): one for known names of up
// to four letters, two for longer ones; or whose last word is a known name, as
// in "Copper Type". Empty when none is that close.
std::string_view NearMiss(std::string_view name, std::span<const std::string_view> known);

// Equal but for the letter case of ASCII letters.
bool EqualButCase(std::string_view a, std::string_view b);
