// The checks behind the warnings on components and pads, and the warnings they give.
#pragma once

#include "diagnostics/diagnostics.hpp"
#include "diagnostics/source_location.hpp"
#include "pads/pad_set.hpp"
#include "reader/component_part.hpp"
#include "reader/input_reader.hpp"
#include "reader/pad_line.hpp"
#include "reader/pin_nets.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Each check runs on the line read last, while it is in the buffer. With
// diagnostics, a warning is counted and, within its cap, shown; without,
// the checks run and nothing is counted or shown. The pins are followed in
// part.pins, and part.told counts the warnings.
class ComponentWarnings {
public:
    ComponentWarnings(const InputReader& reader, ComponentPart& part)
        : reader_(reader), diagnostics_(reader.diagnostics), part_(part)
    {
    }

    // A Component:: parameter other than P1 and Rotation, its name just scanned
    // and its value beginning at value: it may be a P1 typed wrong.
    void OtherComponentParameter(const char* value);
    // A component with this reference opened on the line read last; its records are the next ones inserted into pads.
    void ComponentOpened(const char (&reference)[kPinFieldSize], std::size_t referenceLength, const PadSet& pads);
    // A component without P1 opened on the line read last, and ended with
    // droppedPads of its pads passed over that would have been recorded.
    void ComponentWithoutReferenceOpened(const char* line);
    void ComponentWithoutReferenceEnded(std::uint64_t droppedPads);
    // A pad of a recorded type outside any component, on the line read last.
    void PadOutsideComponent(const char* line);
    // A Pad:: parameter whose name, just scanned, is none of known; its value begins at value.
    void UnknownPadParameter(const char* value, std::span<const std::string_view> known);
    // The record of the pad line read last, just inserted into pads, with the
    // pin name it was given: a hole of 0, a rotation in turns, a layer name
    // close to a copper layer's, a pin on two nets or written twice.
    void RecordedPad(const PadRecord& pad, const PadLineFacts& line, std::size_t pinLength, const PadSet& pads);
    // The line of the component that holds record insertion, one of the open component's reference.
    std::uint64_t ComponentLineOf(std::uint64_t insertion, const PadSet& pads)
    {
        return part_.pins.ComponentLineOf(insertion, pads);
    }
    // Many components are to come: see PinNets::PlanForManyReferences.
    void PlanForManyComponents() { part_.pins.PlanForManyReferences(); }

private:
    // Counts a warning of this kind, in the diagnostics and as told by the
    // part; true when it is to be shown. The one place that tells a reader
    // without diagnostics apart.
    bool Shown(Warning kind);

    SourceLocation Locate(const char* at) const;
    // Where the name of the parameter whose value begins at value stands.
    const char* NameStart(const char* value) const;
    // A pin met again: on another net, or on the same one (written twice).
    void WarnPinMetAgain(const PadRecord& pad, const PinNets::Conflict& conflict, const PadLineFacts& line);
    void WarnLayerNearCopper(const PadLineFacts& line);
    void WarnRotationInTurns(const PadLineFacts& line);

    const InputReader& reader_;
    Diagnostics* const diagnostics_;
    ComponentPart& part_;
    const char* misspeltP1_ = nullptr; // on the component line being read
    // The open component without P1: where its warning points, and whether at a misspelt P1.
    SourceLocation unreadAt_;
    bool unreadMisspelt_ = false;
};
