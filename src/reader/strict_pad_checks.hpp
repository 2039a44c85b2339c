// The pads that --strict-columns refuses, checked as each is read so the refusal points at its line.
#pragma once

#include "pads/pad_record.hpp"
#include "pads/pad_set.hpp"
#include "reader/component_warnings.hpp"
#include "reader/pad_line.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class StrictPadChecks {
public:
    // A component opened: its pad numbers start afresh; its records are the next ones inserted into pads.
    void ComponentOpened(const PadSet& pads);

    // The recorded pad of the line read last (line, at lineNumber), number
    // padNumber of its component, before it is inserted into pads; generated
    // when its pin is the name made up for a pad without Pin. warnings knows
    // the lines of the components of its reference. Throws StrictRefusal.
    void Check(const PadRecord& pad, const PadLineFacts& facts, std::uint32_t padNumber, bool generated,
               const char* line, std::uint64_t lineNumber, const PadSet& pads, ComponentWarnings& warnings);

    // A pin has been named as a strict generated name is: from then on every
    // generated name is followed. Two readings can only be joined where
    // neither follows them.
    bool FollowsNames() const { return following_; }

private:
    // The generated names, as the strict columns write them, are numbered
    // within a component, and the aliases within a reference: every component
    // of a reference writes its pins among the same names.
    void CheckGenerated(const PadRecord& pad, std::uint32_t padNumber, const char* line, const PadSet& pads);
    void CheckNamedLikeGenerated(const PadRecord& pad, const PadLineFacts& facts, std::uint32_t k,
                                 std::uint64_t lineNumber, const PadSet& pads, ComponentWarnings& warnings);
    // The first pin named like a generated one: the generated names of the records so far.
    void StartFollowing(const PadSet& pads);

    struct NamedPad {
        std::uint64_t line;
        std::uint64_t component; // the component's serial number
    };

    std::uint64_t componentFirst_ = 0; // the insertion of the open component's first record
    std::uint64_t component_ = 0;      // the open component's serial number
    // Real pins named like generated ones are rare: until one comes, nothing is kept.
    bool following_ = false;
    // By reference and pad number: the insertion of the record with that generated name.
    std::unordered_map<std::string, std::uint64_t> generated_;
    // By reference and pad number: the first pad whose Pin is that generated name.
    std::unordered_map<std::string, NamedPad> named_;
};
