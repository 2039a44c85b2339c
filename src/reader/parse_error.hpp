// The one way a malformed parameter stops the run.
#pragma once

#include <exception>

// Carries the description printed after "Error: ", the byte of the line buffer
// where the fault was found, and a note for where the description alone would
// mislead. Only the run driver catches it. Every text is a string literal, so
// throwing allocates nothing.
class ParseError : public std::exception {
public:
    ParseError(const char* description, const char* position, const char* note) noexcept
        : description_(description), position_(position), note_(note)
    {
    }
    const char* what() const noexcept override { return description_; }
    const char* Position() const noexcept { return position_; } // in the line buffer
    const char* Note() const noexcept { return note_; }         // nullptr when there is none

private:
    const char* description_;
    const char* position_;
    const char* note_;
};

[[noreturn]] void FatalParseError(const char* description, const char* position, const char* note = nullptr);
