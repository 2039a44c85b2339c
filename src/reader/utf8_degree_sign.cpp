// The note on a file whose degree signs are written in UTF-8.
#include "reader/utf8_degree_sign.hpp"

#include "diagnostics/diagnostics.hpp"
#include "reader/byte_location.hpp"

bool NoteFirstUtf8DegreeSign(InputReader& reader)
{
    const char* at = reader.param.utf8DegreeAt;
    // The pointer is cleared first, so the next line starts with no sign pending even when no note
    // is told.
    reader.param.utf8DegreeAt = nullptr;
    if (reader.utf8DegreeNoted || !reader.diagnostics)
        return false;
    reader.utf8DegreeNoted = true;
    // The note counts as told whether or not it is shown; utf8DegreeNoted alone keeps it to one
    // per reading.
    if (reader.diagnostics->ShowsNoteOfItsOwn())
        reader.diagnostics->Note(Locate(reader, at),
                                 "the file is UTF-8 text: its degree signs, the bytes C2 B0, are read as the "
                                 "degree mark (the byte B0 of the single-byte text the design program writes)");
    return true;
}
