// Text built in a fixed buffer with checked appends: flushed to a sink when full, or cut and marked.
#pragma once

#include "text/shown_bytes.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>

// Where a full builder hands its text: a member function of any object that
// takes a std::string_view, such as SinkOf<&Console::Print>(console).
struct TextSink {
    void* target = nullptr;
    void (*write)(void* target, std::string_view text) = nullptr;
};

template <auto Write, typename Target>
TextSink SinkOf(Target& target)
{
    return {&target, [](void* to, std::string_view text) { (static_cast<Target*>(to)->*Write)(text); }};
}

// Appends pieces to the room it is given, each checked against what is left:
// nothing is ever written past it, and no memory is taken. When the room runs
// out, a builder with a sink hands it what it holds and goes on, so a text of
// any length comes out whole; one without keeps what fits, then the cut mark
// (in room set aside for it), and drops the rest. The pieces are texts, single
// characters, numbers, bytes escaped as \xNN, texts left-aligned in a field,
// and anything that writes at most a known number of bytes in place.
class TextBuilder {
public:
    TextBuilder(char* room, std::size_t size, TextSink sink) : room_(room), limit_(size), sink_(sink)
    {
        assert(sink.write && size > 0);
    }
    // Without a sink; the mark, if any, ends a text that was cut.
    TextBuilder(char* room, std::size_t size, std::string_view cutMark = {})
        : room_(room), limit_(size - cutMark.size()), cutMark_(cutMark)
    {
        assert(cutMark.size() <= size);
    }
    TextBuilder(const TextBuilder&) = delete;
    TextBuilder& operator=(const TextBuilder&) = delete;

    TextBuilder& operator<<(std::string_view text)
    {
        if (text.size() <= limit_ - length_) [[likely]] {
            Put(text.data(), text.size());
        } else {
            Overflow(text);
        }
        return *this;
    }
    TextBuilder& operator<<(char c) { return *this << std::string_view(&c, 1); }
    template <std::integral Number>
        requires(!std::same_as<Number, bool> && !std::same_as<Number, char>)
    TextBuilder& operator<<(Number number)
    {
        constexpr std::size_t kMost = std::numeric_limits<Number>::digits10 + 2; // the digits and a sign
        if (kMost <= limit_ - length_) [[likely]] {
            char* at = room_ + length_;
            length_ += static_cast<std::size_t>(std::to_chars(at, at + kMost, number).ptr - at);
            return *this;
        }
        // Near the end of the room: the digits that fit are kept.
        char digits[kMost] = {}; // zeroed: g++ 12 -O3 takes it for read before written
        auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }
    // The shortest text that reads back as the same double.
    TextBuilder& operator<<(double number)
    {
        char digits[32] = {};
        auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }

    TextBuilder& Repeat(char c, std::size_t count)
    {
        if (count <= limit_ - length_) [[likely]] {
            std::memset(room_ + length_, c, count);
            length_ += count;
            return *this;
        }
        for (; count > 0; --count)
            *this << c;
        return *this;
    }
    // Left-aligned and blank-filled to width; a longer text is written whole.
    TextBuilder& LeftAligned(std::string_view text, std::size_t width)
    {
        if (std::size_t room = limit_ - length_; width <= room && text.size() <= room) [[likely]] {
            // The field's blanks first and the text over them: a fixed width
            // is then a store or two, not a loop.
            const std::size_t start = length_;
            std::memset(room_ + start, ' ', width);
            Put(text.data(), text.size());
            length_ = start + std::max(width, text.size());
            return *this;
        }
        *this << text;
        return text.size() < width ? Repeat(' ', width - text.size()) : *this;
    }
    // Printable characters as they are, other bytes as \xNN: printable ASCII,
    // and valid UTF-8 too where the locale shows it (ShowsUtf8AsItIs).
    TextBuilder& Escaped(std::string_view bytes) { return Escaped(bytes, ShowsUtf8AsItIs()); }
    // A file name: control bytes and bytes outside valid UTF-8 as \xNN, so that
    // no name starts a line or changes the terminal; every valid character as
    // it is, whatever the locale, as the name is given.
    TextBuilder& EscapedName(std::string_view bytes) { return Escaped(bytes, true); }
    TextBuilder& Escaped(std::string_view bytes, bool utf8)
    {
        while (!bytes.empty()) {
            ShownPiece piece = FrontPiece(bytes, utf8);
            if (piece.asItIs)
                *this << bytes.substr(0, piece.length);
            else
                EscapedByte(static_cast<unsigned char>(bytes[0]));
            bytes.remove_prefix(piece.length);
        }
        return *this;
    }
    TextBuilder& EscapedByte(unsigned char byte)
    {
        constexpr char kHex[] = "0123456789ABCDEF";
        const char escape[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        return *this << std::string_view(escape, sizeof escape);
    }
    // write(char* at) puts at most most bytes at at and returns how many. With
    // a sink the room is made first; without one, a piece that does not fit
    // whole is dropped and the text cut there.
    template <typename Write>
    TextBuilder& InPlace(std::size_t most, Write&& write)
    {
        if (most > limit_ - length_) [[unlikely]] {
            if (!MakeRoom(most))
                return *this;
        }
        std::size_t written = write(room_ + length_);
        assert(written <= most);
        length_ += written;
        return *this;
    }

    // What is held: the whole text, or, with a sink, what it has not had yet.
    std::string_view View() const { return {room_, length_}; }
    std::size_t Size() const { return length_; }
    // Whether anything was dropped.
    bool Cut() const { return cut_; }
    // With a sink: hands it what is held. Call it once the text is complete.
    void Flush()
    {
        if (!sink_.write || length_ == 0)
            return;
        sink_.write(sink_.target, View());
        length_ = 0;
    }

private:
    // The room is there. An empty piece may have no bytes at all to copy from.
    void Put(const char* bytes, std::size_t count)
    {
        if (count > 0)
            std::memcpy(room_ + length_, bytes, count);
        length_ += count;
    }
    void Overflow(std::string_view text)
    {
        for (;;) {
            std::size_t fits = limit_ - length_;
            if (text.size() <= fits) {
                Put(text.data(), text.size());
                return;
            }
            Put(text.data(), fits);
            if (!sink_.write) {
                MarkCut();
                return;
            }
            text.remove_prefix(fits);
            Flush();
        }
    }
    bool MakeRoom(std::size_t most)
    {
        if (sink_.write && most <= limit_) {
            Flush();
            return true;
        }
        assert(!sink_.write && "a piece in place larger than the room");
        MarkCut();
        return false;
    }
    void MarkCut()
    {
        if (cut_)
            return;
        cut_ = true;
        Put(cutMark_.data(), cutMark_.size());
        limit_ = length_; // nothing more fits
    }

    char* room_;
    std::size_t limit_; // the bytes the text may take, the cut mark's room left out
    std::size_t length_ = 0;
    TextSink sink_;
    std::string_view cutMark_;
    bool cut_ = false;
};

// A builder with its room inside: for texts that live on the stack.
template <std::size_t RoomSize>
class FixedText : public TextBuilder {
public:
    explicit FixedText(TextSink sink) : TextBuilder(room_, RoomSize, sink) {}
    explicit FixedText(std::string_view cutMark = {}) : TextBuilder(room_, RoomSize, cutMark) {}

private:
    char room_[RoomSize];
};
