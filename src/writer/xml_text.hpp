// Board texts and file names as XML character data: escaped, and always well-formed UTF-8.
#pragma once

#include "text/text_builder.hpp"

#include <string_view>

// Appends the text: & < > " ' become entities; a control character (below
// 0x20, 0x7F and 0x80-0x9F) becomes the four characters \xNN. A text that is
// valid UTF-8 is read as UTF-8; any other is read byte by byte as Latin-1.
void AppendXmlBytes(TextBuilder& text, std::string_view bytes);

// The same for decoded characters: those XML does not allow become U+FFFD.
void AppendXmlChars(TextBuilder& text, std::u32string_view chars);
