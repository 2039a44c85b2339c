// The degree sign written in UTF-8: read as the degree mark, and told of once per file.
#pragma once

#include "reader/input_reader.hpp"

// True where the note is told now (counted, shown or not).
bool NoteFirstUtf8DegreeSign(InputReader& reader);

// After a line is read: a list on it that took a degree sign written in UTF-8
// gets one note, the file's first; the rest are read alike without a word.
// True where that note is told now.
inline bool NoteUtf8DegreeSign(InputReader& reader)
{
    if (reader.param.utf8DegreeAt) [[unlikely]]
        return NoteFirstUtf8DegreeSign(reader);
    return false;
}
