// The formats a conversion writes: the IPC-D-356A netlist and its SVG preview.
#pragma once

#include "app/output_writer.hpp"

#include <memory>

// The netlist; once in place it warns of the fields written wider than their columns.
std::unique_ptr<OutputWriter> MakeNetlistWriter();
// The netlist with every field in its columns and aliases for the names that do not fit.
std::unique_ptr<OutputWriter> MakeStrictNetlistWriter();
// The picture of the netlist's records.
std::unique_ptr<OutputWriter> MakePreviewWriter();
