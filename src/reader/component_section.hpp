// Everything behind the header: components and their pads, into the pad set, on one thread or two.
#pragma once

#include "pads/pad_set.hpp"
#include "reader/component_reader.hpp"
#include "reader/input_reader.hpp"

// Reads to the end of the input and inserts a copy of every recorded pad;
// warnings go to reader.diagnostics. A large regular file is cut at a
// Component:: line near its middle (reader.sectionCut) and its second part
// read on a second thread at the same time, where that gives exactly what one
// thread gives: the records in file order, the same counts, and the same
// diagnostics in the same order. Where the second part has anything to tell,
// or shares a reference with the first, the first thread reads it in turn
// instead. Only this reading knows of the two threads.
ComponentCounts ReadComponentSection(InputReader& reader, double defaultUnitScale, PadSet& pads);
