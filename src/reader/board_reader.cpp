// Reading a board from the first line to the end of the input.
#include "reader/board_reader.hpp"

#include "reader/component_section.hpp"
#include "reader/file_version.hpp"
#include "reader/header_section.hpp"
#include "reader/input_reader.hpp"

#include <memory>

BoardReading ReadBoard(TextInput& input, PadSet& pads)
{
    BoardReading reading;
    try {
        FileVersion version = ScanFileVersion(input);
        reading.version = version.major;
        if (!version.complete) {
            reading.failure = BoardFailure::NotCircadData;
            return reading;
        }
        if (version.major != 6) {
            reading.failure = BoardFailure::WrongVersion;
            return reading;
        }
        // The line buffer is too large for a stack frame worth keeping small.
        auto reader = std::make_unique<InputReader>(input);
        HeaderSection header = ReadHeaderSection(*reader);
        reading.failure = header.failure;
        if (reading.failure == BoardFailure::None)
            ReadComponentSection(*reader, header.defaultUnitScale, pads);
    } catch (const InputReadError&) {
        reading.failure = BoardFailure::Unreadable;
    }
    return reading;
}
