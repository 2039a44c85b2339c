// Board texts and file names as XML character data: escaped, and always well-formed UTF-8.
#pragma once

#include "text/text_builder.hpp"

#include <string_view>

// Appends the single-byte text: & < > " ' become entities; a control byte
// (below 0x20, 0x7F and 0x80-0x9F) becomes the four characters \xNN; any other
// byte from 0x80 on becomes the Latin-1 character of its value, in UTF-8.
void AppendXmlBytes(TextBuilder& text, std::string_view bytes);

// The same for decoded characters: those XML does not allow become U+FFFD.
void AppendXmlChars(TextBuilder& text, std::u32string_view chars);
