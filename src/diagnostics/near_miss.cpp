// Edit distances between parameter names, for did-you-mean.
#include "diagnostics/near_miss.hpp"

#include <algorithm>
#include <cstddef>

namespace {

char AsciiLower(char c)
{
    // Only ASCII letters change. Other bytes, including those above 127, are compared as they are,
    // whatever the locale.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Optimal string alignment distance, capped: names longer than the rows are never close.
std::size_t EditDistance(std::string_view a, std::string_view b)
{
    constexpr std::size_t kLongest = 32;
    // A row holds kLongest + 1 entries, so longer names return 32 at once, which is far above the
    // largest allowed distance of 2.
    if (a.size() >= kLongest || b.size() >= kLongest)
        return kLongest;
    std::size_t rows[3][kLongest + 1];
    std::size_t* beforeLast = rows[0];
    std::size_t* last = rows[1];
    std::size_t* current = rows[2];
    // The swap step reads the row two back, so three rows rotate. Row 0 is the distance from the
    // empty prefix of a.
    for (std::size_t j = 0; j <= b.size(); ++j)
        last[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({last[j] + 1, current[j - 1] + 1, last[j - 1] + cost});
            // A swap of two neighbours costs 1. "Wdith" against "Width" is 1 here, where
            // replacements alone would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], beforeLast[j - 2] + 1);
        }
        // The row pointers rotate instead of copying the rows. After the loop, last holds the
        // final row.
        std::size_t* oldest = beforeLast;
        beforeLast = last;
        last = current;
        current = oldest;
    }
    return last[b.size()];
}

} // namespace

bool EqualButCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

std::string_view NearMiss(std::string_view name, std::span<const std::string_view> known)
{
    // "Copper Type" from an unquoted "Top Copper": the known name is the last word.
    std::size_t blank = name.find_last_of(" \t\n\v\f\r");
    // A name that ends in a blank has no last word, so only the whole-name search below applies.
    if (blank != std::string_view::npos && blank + 1 < name.size()) {
        for (std::string_view candidate : known) {
            if (EqualButCase(name.substr(blank + 1), candidate))
                return candidate;
        }
    }
    std::string_view best;
    // A start of 3 is above any allowed distance. The strict < keeps the first of equally close
    // candidates.
    std::size_t bestDistance = 3;
    for (std::string_view candidate : known) {
        if (EqualButCase(name, candidate))
            return candidate;
        // "Nte" against "Net" is one swap, within the 1 that a three-letter name allows. "Layr"
        // against "Layer" is one insertion, within the 2 that a longer name allows.
        std::size_t allowed = candidate.size() <= 4 ? 1 : 2;
        std::size_t distance = EditDistance(name, candidate);
        if (distance <= allowed && distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}
