// Decoding the bytes of a file name into characters.
#include "text/file_name_chars.hpp"

#include "text/utf8_sequence.hpp"

std::u32string DecodeFileNameChars(std::string_view bytes)
{
    std::u32string chars;
    // Each byte yields at most one character, so bytes.size() is enough room.
    chars.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t c;
        std::size_t length = DecodeUtf8(bytes, c);
        // An invalid byte is taken on its own, so a lone 0xE9 gives U+00E9, and decoding resumes
        // at the next byte.
        if (length == 0) {
            c = static_cast<unsigned char>(bytes[0]);
            length = 1;
        }
        chars.push_back(c);
        bytes.remove_prefix(length);
    }
    return chars;
}
