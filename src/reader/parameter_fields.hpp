// A scanned parameter into a record: its name told apart, texts never cut short, lists of a checked length.
#pragma once

#include "reader/param_value.hpp"
#include "reader/parse_error.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The scanned name is this one: the same bytes, then its end. Compares no
// more than the known name's bytes, and needs no strlen.
inline bool NameIs(const ParamValue& param, std::string_view known)
{
    return known.size() < sizeof param.name && std::memcmp(param.name, known.data(), known.size()) == 0 &&
           param.name[known.size()] == '\0';
}

// The text just scanned into a field with room for it and its zero byte; one too
// long for the field stops the run. Returns its length. value: where it was scanned from.
template <std::size_t Size>
std::size_t CopyText(char (&field)[Size], const char* text, const char* value)
{
    std::size_t length = std::strlen(text);
    if (length >= Size)
        ThrowParseError("text parameter", value, "a reference or a pin name holds at most 127 bytes");
    std::memcpy(field, text, length + 1);
    return length;
}

// A numeric list at value that must hold between minCount and maxCount values;
// any other count stops the run with countError, whose diagnostic is the
// headline and the count found. Returns the bytes consumed.
inline std::size_t ParseCountedNumbers(ParamValue& param, const char* value, std::uint32_t minCount,
                                       std::uint32_t maxCount, const char* countError, const char* headline)
{
    std::size_t consumed = param.ParseNumbers(value);
    if (param.count < minCount || param.count > maxCount)
        ThrowParseError({countError, value, nullptr, headline, ParseError::Found::Count, param.count});
    return consumed;
}
