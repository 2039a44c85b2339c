// A pad record from its fields written in one line, for the writers' tests.
#pragma once

#include "pads/pad_record.hpp"

#include <cstdint>
#include <cstring>

struct PadFields {
    PadKind kind;
    std::int8_t layer;
    const char* net;
    const char* reference;
    const char* pin;
    double centerX, centerY, sizeX, sizeY, holeDiameter, rotation;
};

inline PadRecord MakePad(const PadFields& f)
{
    PadRecord pad;
    pad.kind = f.kind;
    pad.layer = f.layer;
    std::strcpy(pad.net, f.net);
    std::strcpy(pad.reference, f.reference);
    std::strcpy(pad.pin, f.pin);
    pad.centerX = f.centerX;
    pad.centerY = f.centerY;
    pad.sizeX = f.sizeX;
    pad.sizeY = f.sizeY;
    pad.holeDiameter = f.holeDiameter;
    pad.rotation = f.rotation;
    return pad;
}
