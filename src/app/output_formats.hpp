// The formats a conversion writes: the IPC-D-356A netlist and its SVG preview.
#pragma once

#include "app/output_writer.hpp"
#include "writer/strict_aliases.hpp"

#include <memory>

// The netlist; once in place it warns of the fields written wider than their columns.
std::unique_ptr<OutputWriter> MakeNetlistWriter();
// The netlist with every field in its columns and aliases for the names that
// do not fit, worked out into aliases before anything is written; once in
// place it tells what it changed where the summary is shown.
std::unique_ptr<OutputWriter> MakeStrictNetlistWriter(std::shared_ptr<StrictAliases> aliases);
// The picture of the netlist's records: of the strict netlist whose aliases
// are given, or else of the default one.
std::unique_ptr<OutputWriter> MakePreviewWriter(std::shared_ptr<const StrictAliases> strict = nullptr);
