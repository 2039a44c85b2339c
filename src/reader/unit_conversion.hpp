// Numeric values into the units the pad record keeps: millimetres and degrees.
#pragma once

#include "reader/param_value.hpp"

// Lengths into millimetres: "mm" stays, an inch mark times 25.4, anything else
// times the file's default unit.
void ConvertLengths(ParamValue& value, double defaultUnitScale);
// Some length of the list counts in the default unit: it has no mark, or the degree mark.
bool UsesDefaultUnit(const ParamValue& value);
// The one value into degrees: the degree mark stays, anything else counts in turns.
void ConvertAngle(ParamValue& value);
