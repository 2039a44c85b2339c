// How reading a board ended when no parameter was malformed (that throws ParseError).
#pragma once

enum class BoardFailure {
    None,
    NotCircadData, // the first line is not the "Contents:" line with a version
    WrongVersion,  // a major version other than 6
    WrongFileType, // a "File Type:" line that does not name PCB
    NoDefaultUnit, // a "Units::" line without a Default
    Unreadable,    // a read failed part way: never a netlist of half a file
};
