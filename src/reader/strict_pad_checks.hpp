// The pads that --strict-columns refuses, checked as each is read so the refusal points at its line.
#pragma once

#include "pads/pad_record.hpp"
#include "reader/pad_line.hpp"

#include <cstdint>
#include <vector>

class StrictPadChecks {
public:
    // A component opened: its pad numbers and names start afresh.
    void ComponentOpened();

    // The recorded pad of the line read last (line, at lineNumber), number
    // padNumber of its component, before it is inserted; generated when its pin
    // is the name made up for a pad without Pin. Throws StrictRefusal.
    void Check(const PadRecord& pad, const PadLineFacts& facts, std::uint32_t padNumber, bool generated,
               const char* line, std::uint64_t lineNumber);

private:
    void CheckPin(const PadRecord& pad, const PadLineFacts& facts, std::uint32_t padNumber, bool generated,
                  const char* line, std::uint64_t lineNumber);

    // Bit k: pad k of the open component has a generated pin name.
    std::vector<std::uint64_t> generated_;
    // Real pins of the open component named as a strict generated name is: rare.
    struct NamedLikeGenerated {
        std::uint32_t padNumber;
        std::uint64_t line;
    };
    std::vector<NamedLikeGenerated> namedLikeGenerated_;
};
