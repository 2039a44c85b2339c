// Board texts and file names as XML character data: escaped, and always well-formed UTF-8.
#pragma once

#include <cstddef>
#include <string_view>

// The most bytes one input byte or character turns into ("&quot;").
inline constexpr std::size_t kMaxXmlBytesPerChar = 6;

// Writes the single-byte text into out (kMaxXmlBytesPerChar bytes per byte of
// text); returns the bytes written. & < > " ' become entities; a control byte
// (below 0x20, 0x7F and 0x80-0x9F) becomes the four characters \xNN; any other
// byte from 0x80 on becomes the Latin-1 character of its value, in UTF-8.
std::size_t EscapeXmlBytes(std::string_view bytes, char* out);

// The same for decoded characters: those XML does not allow become U+FFFD.
std::size_t EscapeXmlChars(std::u32string_view chars, char* out);
