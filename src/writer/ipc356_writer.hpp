// The IPC-D-356A netlist: header block, one 317 or 327 record per pad in pad order, "999".
#pragma once

#include "pads/pad_set.hpp"
#include "platform/text_output.hpp"
#include "writer/wide_field_report.hpp"

#include <string_view>

// What the title line says in front of the netlist's file name.
inline constexpr std::string_view kTitleWords = "Testpoint Report for ";

// fileName is the output file name; each character up to U+00FF is written as
// its byte, any other, and a control character (below U+0020, U+007F), as "?".
void WriteIpc356(TextOutput& output, std::u32string_view fileName, const PadSet& pads, WideFieldReport& wide);
void WriteIpc356(TextOutput& output, std::u32string_view fileName, const PadSet& pads);
