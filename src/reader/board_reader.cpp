// Reading a board from the first line to the end of the input.
#include "reader/board_reader.hpp"

#include "reader/file_version.hpp"
#include "reader/header_section.hpp"

#include <utility>

BoardReading ReadBoard(InputReader& reader, PadSet& pads)
{
    BoardReading reading;
    try {
        FileVersion version = ScanFileVersion(reader.input);
        reading.version = version.major;
        if (!version.complete) {
            reading.failure = BoardFailure::NotCircadData;
            reading.stopLine = version.line;
            reading.stopColumn = version.column;
            reading.stopLineBytes = std::move(version.stopLine);
            reading.stopLineGoesOn = true;
            return reading;
        }
        if (version.major != 6) {
            reading.failure = BoardFailure::WrongVersion;
            reading.stopLine = version.majorLine;
            reading.stopColumn = version.majorColumn;
            // The scan may have gone on to a later line behind the major version's.
            reading.stopLineGoesOn = version.majorLine == version.line;
            reading.stopLineBytes = std::move(reading.stopLineGoesOn ? version.stopLine : version.majorLineBytes);
            return reading;
        }
        reader.StartAt(version.line, version.column);
        HeaderSection header = ReadHeaderSection(reader);
        reading.failure = header.failure;
        reading.failureAt = header.failureAt;
        if (reading.failure == BoardFailure::None) {
            reading.counts = ReadComponentSection(reader, header.defaultUnitScale, pads);
            reading.lastLine = reader.LastLine();
            reading.lastLineUnended = reader.columnBase != 0;
            reading.defaultUnitLine = header.defaultUnitLine;
            reading.defaultUnitColumn = header.defaultUnitColumn;
            reading.fileTypeMissing = header.fileTypeMissing;
            reading.defaultUnitMissing = header.defaultUnitMissing;
            reading.counts.componentsInHeader = header.componentsPassedOver;
            reading.counts.padsInHeader = header.padsPassedOver;
            if (header.firstPadLine != 0)
                reading.counts.firstPadNotConvertedLine = header.firstPadLine;
        }
    } catch (FileError& error) {
        reading.failure = BoardFailure::Unreadable;
        reading.readError = std::move(error);
    }
    return reading;
}
