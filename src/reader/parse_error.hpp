// A malformed parameter: what the grammar throws where it finds one.
#pragma once

#include <cstdint>
#include <exception>

// Carries the description printed after "Error: ", the byte of the line buffer
// where the fault was found, a note for where the description alone would
// mislead, and the diagnostic's headline, which may name what was found there.
// Caught where reading goes on past it: the component reader tells it and
// reads on up to the errors' limit, a passed-over pad line is counted without
// it, the component section's second thread leaves it to the first. The rest
// end the reading, where the run turns it into its failure. Every text is a
// string literal, so throwing allocates nothing.
class ParseError : public std::exception {
public:
    // What the headline shows behind its words: nothing more, the word at the
    // position (or the line end), or the count of values found.
    enum class Found : std::uint8_t { Nothing, Word, Count };

    ParseError(const char* description, const char* position, const char* note) noexcept
        : ParseError(description, position, note, description, Found::Nothing)
    {
    }
    ParseError(const char* description, const char* position, const char* note, const char* headline, Found found,
               std::uint32_t count = 0) noexcept
        : description_(description), position_(position), note_(note), headline_(headline), count_(count),
          found_(found)
    {
    }
    const char* what() const noexcept override { return description_; }
    const char* Position() const noexcept { return position_; } // in the line buffer
    const char* Note() const noexcept { return note_; }         // nullptr when there is none
    const char* Headline() const noexcept { return headline_; }
    Found WhatFound() const noexcept { return found_; }
    std::uint32_t CountFound() const noexcept { return count_; }

    // An earlier line that the fault goes back to, with a note told there; 0 for none.
    ParseError& GoesBackTo(std::uint64_t line, const char* note) noexcept
    {
        earlierLine_ = line;
        earlierNote_ = note;
        return *this;
    }
    std::uint64_t EarlierLine() const noexcept { return earlierLine_; }
    const char* EarlierNote() const noexcept { return earlierNote_; }

private:
    const char* description_;
    const char* position_;
    const char* note_;
    const char* headline_;
    std::uint32_t count_;
    Found found_;
    std::uint64_t earlierLine_ = 0;
    const char* earlierNote_ = nullptr;
};

// Throws; whoever catches it decides whether reading goes on (see ParseError).
[[noreturn]] void ThrowParseError(const char* description, const char* position, const char* note = nullptr);
[[noreturn]] void ThrowParseError(const ParseError& error);
