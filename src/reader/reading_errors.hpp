// The parse errors of one reading: told as they are met, up to a limit, with reading going on past them.
#pragma once

#include "reader/parse_error.hpp"

#include <cstdint>

struct InputReader;

class ReadingErrors {
public:
    // At most limit errors are told; 0 tells them all. With a limit of 1 the
    // first error ends the reading as it always did: it is thrown on, to the
    // reading's edge, which tells it and makes it the run's failure.
    void Limit(std::uint64_t limit) { limit_ = limit == 0 ? UINT64_MAX : limit; }

    // Tells error at its place in reader's line and counts it; false when it
    // is not this reading's to tell (a limit of 1, or nowhere to tell it), so
    // the caller throws it on.
    bool Tell(const InputReader& reader, const ParseError& error);

    std::uint64_t Told() const { return told_; }
    bool LimitReached() const { return told_ == limit_; }
    // The first error's description, for the one line that ends the run.
    const char* FirstDescription() const { return firstDescription_; }

private:
    std::uint64_t limit_ = 1;
    std::uint64_t told_ = 0;
    const char* firstDescription_ = nullptr;
};
