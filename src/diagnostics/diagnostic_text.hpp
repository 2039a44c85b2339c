// A diagnostic's text, built in a fixed buffer: no memory is taken to report.
#pragma once

#include "platform/console.hpp"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Appends pieces. Built to be handed on whole (View), it holds every message
// there is: the longest, four names or a test record of the widest fields,
// takes under 4 KB escaped; anything beyond its room is cut and marked "...".
// Built onto a console, it prints what it holds whenever it is full, so a line
// of any length (a path is unbounded) comes out whole, and one that fits goes
// out in one write.
class DiagnosticText {
public:
    DiagnosticText() = default;
    explicit DiagnosticText(Console& sink) : sink_(&sink) {}
    DiagnosticText(const DiagnosticText&) = delete;
    DiagnosticText& operator=(const DiagnosticText&) = delete;

    DiagnosticText& operator<<(std::string_view text)
    {
        for (char c : text)
            Put(c);
        return *this;
    }
    DiagnosticText& operator<<(std::uint64_t number)
    {
        char digits[24] = {}; // zeroed: g++ 12 -O3 takes it for read before written
        auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }
    DiagnosticText& operator<<(double number)
    {
        char digits[32] = {};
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

    // What is held: the whole text, or, onto a console, what was not printed yet.
    std::string_view View() const { return {text_, length_}; }
    // Onto a console: prints what is held. Call it once the line is complete.
    void Flush()
    {
        if (!sink_ || length_ == 0)
            return;
        sink_->Print(View());
        length_ = 0;
    }

private:
    static constexpr std::size_t kRoom = 8192;

    void Put(char c)
    {
        if (sink_) {
            if (length_ == kRoom)
                Flush();
            text_[length_++] = c;
        } else if (length_ < kRoom - 3) {
            text_[length_++] = c;
        } else if (length_ == kRoom - 3) {
            text_[length_++] = '.';
            text_[length_++] = '.';
            text_[length_++] = '.';
        }
    }

    Console* sink_ = nullptr;
    char text_[kRoom];
    std::size_t length_ = 0;
};
