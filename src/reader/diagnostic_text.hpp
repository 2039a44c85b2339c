// A diagnostic's text, built in a fixed buffer: no memory is taken to report.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Appends pieces; what would not fit is cut and marked with "...". A message
// holds at most a few names of at most 255 bytes, which fit even escaped.
class DiagnosticText {
public:
    DiagnosticText& operator<<(std::string_view text)
    {
        for (char c : text)
            Put(c);
        return *this;
    }
    DiagnosticText& operator<<(std::uint64_t number)
    {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }
    DiagnosticText& operator<<(double number)
    {
        char digits[32];
        auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }
    // Bytes of the input between single quotes, those outside printable ASCII as \xNN.
    DiagnosticText& Quoted(std::string_view bytes)
    {
        Put('\'');
        Escaped(bytes);
        Put('\'');
        return *this;
    }
    DiagnosticText& Escaped(std::string_view bytes)
    {
        constexpr char kHex[] = "0123456789ABCDEF";
        for (char c : bytes) {
            auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte < 0x7F) {
                Put(c);
            } else {
                Put('\\');
                Put('x');
                Put(kHex[byte >> 4]);
                Put(kHex[byte & 0xF]);
            }
        }
        return *this;
    }

    std::string_view View() const { return {text_, length_}; }

private:
    static constexpr std::size_t kRoom = 2048;

    void Put(char c)
    {
        if (length_ < kRoom - 3) {
            text_[length_++] = c;
        } else if (length_ == kRoom - 3) {
            text_[length_++] = '.';
            text_[length_++] = '.';
            text_[length_++] = '.';
        }
    }

    char text_[kRoom];
    std::size_t length_ = 0;
};
