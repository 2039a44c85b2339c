// A pad the strict columns cannot hold: why, where on its line, and what to change.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

// Thrown by the reader when strict columns are asked for. The component
// section's second thread leaves it to the first; the reading's edge turns it
// into the run's failure. The file is refused, not malformed: no output is written.
class StrictRefusal : public std::exception {
public:
    StrictRefusal(std::string description, const char* position, const char* note, std::string_view summary)
        : description_(std::move(description)), position_(position), note_(note), summary_(summary)
    {
    }
    const char* what() const noexcept override { return description_.c_str(); }
    const char* Position() const noexcept { return position_; } // in the line buffer
    const char* Note() const noexcept { return note_; }         // what to change
    std::string_view Summary() const noexcept { return summary_; } // for the outcome's one line

private:
    std::string description_;
    const char* position_;
    const char* note_;
    std::string_view summary_;
};
